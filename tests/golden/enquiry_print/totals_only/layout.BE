C;EMPNO;Emp No.;;;1;N;N;R;I;Y;1;6
C;EMPLNAME;Last Name;;;0;N;N;L;C;Y;2;12
C;PAYDATE;Pay Date;;;0;N;N;L;D;Y;3;10
C;WEEKNO;Week~No.;;;2;N;N;R;I;Y;4;6
C;Gross_Pay;Gross Pay;;;0;N;N;R;N;Y;5;12
C;TAXPDPER;Tax Paid or~Refunded;;;0;N;N;R;N;Y;6;12
C;NETPAYPER;Net Pay;;;0;N;N;R;N;Y;7;12
C;INSWEEKS;Ins.~Weeks;;;0;N;N;R;I;Y;8;6
C;PRSICLASS;PRSI~Class;;;0;N;N;R;C;Y;9;2
