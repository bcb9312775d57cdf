#pragma once

// The program's windows and its data module: one global instance of each, created at
// start in a fixed order and kept for the whole run. Windows reach each other through
// these.
class TDataModule6;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class TForm18;
class TForm19;
class TForm21;
class TForm15;
class TForm16;
class TForm17;
class TForm20;
class TForm22;
class TForm23;
class ChangeHistoryWindow;

extern TDataModule6* DataModule6;
extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
extern TForm4* Form4;
extern TForm5* Form5;
extern TForm7* Form7;
extern TForm8* Form8;
extern TForm9* Form9;
extern TForm10* Form10;
extern TForm11* Form11;
extern TForm18* Form18;
extern TForm19* Form19;
extern TForm21* Form21;
extern TForm15* Form15;
extern TForm16* Form16;
extern TForm17* Form17;
extern TForm20* Form20;
extern TForm22* Form22;
extern TForm23* Form23;
// "История изменений", opened from the journal.
extern ChangeHistoryWindow* HistoryWindow;
