/*
 * Hands the command line to executarPrograma and returns its exit code.
 */
#include "app/programa.h"

int main(int argc, char** argv) { return app::executarPrograma(argc, argv); }
