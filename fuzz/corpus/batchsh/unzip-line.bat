C:\PK\pkunzip C:\ARC\MSGS.ZIP ptrktemp\  921015.LNH -o 
echo done
