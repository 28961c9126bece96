A,AA
/*AA(I)*/ :X /*AA(F)*/ /*A(I)*/ :: /*A(F)*/