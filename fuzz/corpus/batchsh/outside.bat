copy MSGS.TXT \tmp\x.txt
del \tmp\*.*
cd \
/bin/true
RUN.BAT
