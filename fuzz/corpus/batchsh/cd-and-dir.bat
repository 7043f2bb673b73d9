cd WORK
cd..
cd\
dir
dir *.TXT
echo.
echo
ECHO ON
rem nothing
pause
