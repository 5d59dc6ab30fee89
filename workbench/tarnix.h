#pragma once

// The program's main block: start-up, the message loop and shutdown.
int tarnixMain(int argc, char **argv);
