// Yudetama Timer on the Linux desktop.
#include "timer/app/program_linux.h"

int main(int argc, char** argv) { return timer::app::RunProgram(argc, argv); }
