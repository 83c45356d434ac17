/*
 * Passes the command line on and exits with the returned status.
 */
#include "qt/EditorProgram.h"

int main(int argc, char* argv[]) {
  return vendrel::runEditorProgram(argc, argv);
}
