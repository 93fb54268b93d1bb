#include "pages/batch.h"

void TForm1::SetupBatchPages() { batchPages_ = std::make_unique<BatchPages>(); }

void TForm1::Button6Click() {}
void TForm1::Button15Click() {}
void TForm1::Button4Click() {}
void TForm1::Button10Click() {}
void TForm1::Button13Click() {}
void TForm1::Button18Click() {}

void TForm1::Button5Click() {}
void TForm1::Button16Click() {}
void TForm1::Button3Click() {}
void TForm1::Button8Click() {}
void TForm1::Button12Click() {}
void TForm1::Button17Click() {}
