C;EMPNO;Emp No.;;;0;N;N;R;I;Y;1;6
C;EMPNAME;First Name;;;0;N;N;L;C;Y;2;12
C;WEEKNO;Week~No.;2;3;0;N;N;R;I;Y;3;6
C;NETPAYPER;Net Pay;;;1D;N;N;R;N;Y;4;5
C;TAXPDPER;Tax Paid or~Refunded;;;0;N;N;R;N;Y;5;4
