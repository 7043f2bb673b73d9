@echo off
copy MSGS.TXT WORK\921015.LNH
del MSGS.TXT
dir WORK
