A
del *.* -o
copy MSGS.TXT MSGS.TXT
copy nothing.txt x
ignored
