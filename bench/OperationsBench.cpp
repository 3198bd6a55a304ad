// Cost of the trainer's other operations, each with the repaint of what it
// changed: a timer tick of a running exercise, a level change at level 23 (a
// click on YR23), and a layout switch once 1,000 switches have grown the key
// list to 34,142 entries, with a tick on that list.
#include "BenchSupport.h"

namespace {

TMenuItem& Item(const char* name) { return dynamic_cast<TMenuItem&>(*Form1->FindComponent(name)); }

void TimeTicks(const char* what, int count) {
  std::vector<double> micros;
  for (int i = 0; i < count; ++i) micros.push_back(bench::TimeWithRepaint([] { Form1->Timer1->Tick(); }));
  bench::PrintSummary(what, micros);
}

}  // namespace

int main() {
  bench::StartTrainer();

  // Ticks of an exercise at level 1: each presents a target, moves the focus
  // to its key and grows the target line by one letter.
  Form1->N2->Click();
  Form1->Timer1->SetInterval(100000);  // only the ticks sent here
  TimeTicks("timer tick, exercise at level 1, 300 ticks", 300);
  Form1->N3->Click();

  // Level 23 holds every pair: the longest level text there is.
  TMenuItem& level23 = Item("YR23");
  std::vector<double> levels;
  for (int i = 0; i < 200; ++i) levels.push_back(bench::TimeWithRepaint([&] { level23.Click(); }));
  bench::PrintSummary("level change at level 23 (YR23 click)", levels);

  Form1->N2->Click();
  Form1->Timer1->SetInterval(100000);
  TimeTicks("timer tick, exercise at level 23, 300 ticks", 300);
  Form1->N3->Click();

  // 1,000 switches, then 101 more measured one by one: the first of them
  // finds the key list at 34,142 entries, each adds 34.
  for (int i = 0; i < 1000; ++i) (i % 2 == 0 ? Form1->N13 : Form1->N12)->Click();
  if (KeyList->Count() != 34142) {
    std::fprintf(stderr, "after 1000 switches the key list holds %d entries, not 34142\n", KeyList->Count());
    return 1;
  }
  std::vector<double> switches;
  for (int i = 0; i < 101; ++i)
    switches.push_back(bench::TimeWithRepaint([&] { (i % 2 == 0 ? Form1->N13 : Form1->N12)->Click(); }));
  std::printf("layout switch after 1000 switches: the 1001st %.1f us\n", switches.front());
  bench::PrintSummary("layout switches 1001 to 1101 (key list 34,142 to 37,542 entries)", switches);

  // Russian now (an odd number of switches): every key lookup scans the list.
  level23.Click();
  Form1->N2->Click();
  Form1->Timer1->SetInterval(100000);
  TimeTicks("timer tick after 1101 switches, level 23, 300 ticks", 300);
  Form1->N3->Click();
  return 0;
}
