// Yudetama Timer on the Linux desktop.
#include "timer/app/program.h"

int main(int argc, char** argv) { return timer::app::RunProgram(argc, argv); }
