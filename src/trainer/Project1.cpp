#include "Project1.h"

#include "ProgramIcon.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

void StartProject() {
  Application->Initialize();
  Application->SetTitle("Quoravex");
  Application->SetIcon(kProgramIcon);
  Application->SetDesktopEntry(QUORAVEX_APP_ID);  // the installed entry's name, from the build
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Application->CreateForm(Form3);
  Application->CreateForm(AboutBox);
}

int RunProject() {
  try {
    StartProject();
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  } catch (...) {
    // Any other failure is shown as a library exception without a message.
    try {
      throw Exception("");
    } catch (const Exception& error) {
      Application->ShowException(error);
    }
  }
  return 0;
}
