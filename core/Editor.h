#pragma once

#include "platform/ByteFile.h"
#include "platform/DataFolders.h"
#include "records/EditorState.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vendrel {

// Tells the user something: a message box in the window, a captured text in tests.
class Notifier {
public:
  virtual ~Notifier() = default;
  virtual void notify(const std::string& message) = 0;
};

// The open-file dialog: the confirmed file name, or nothing when the user cancels.
class OpenDialog {
public:
  virtual ~OpenDialog() = default;
  virtual std::optional<std::string> askForFile(const CommonDialog& dialog) = 0;
};

// The editor's commands on its state: start-up, Load ROM, the species cycle, Save ROM.
class Editor {
public:
  // The data folder gives the list files and the game offsets files, file by file.
  Editor(DataFolders inisFolder, OpenDialog& dialog, Notifier& notifier);

  EditorState& state() { return state_; }
  Form1& form() { return state_.form; }

  // Fills the choosers and the checklist from the seven list files. On a list file that is
  // missing, unreadable or empty it tells the user the file's path and returns false.
  bool startUp();
  // "Load ROM": asks for a file and identifies it; a failed load changes nothing but the hidden
  // header labels and tells the user why, naming the file.
  void loadRom();
  // Load ROM's steps after the dialog, for a file named elsewhere (the command line).
  void loadRomFile(const std::string& file);
  // The Click of Combo7: reads the chosen species' four records.
  void speciesCycle();
  // "Save ROM": writes the bytes of the records read for the species shown, all or none, and
  // names a record it left because it was not read; or writes nothing and says why.
  void writeRecords();
  // The file access "Save ROM" goes through; tests put a fault-injecting one here.
  void setFileOpener(FileOpener& opener) { opener_ = &opener; }
  // "Close": ends the program; the view sets what that means.
  void close() {
    if (onClose)
      onClose();
  }
  std::function<void()> onClose;

private:
  DataFolders inisFolder_;
  OpenDialog& dialog_;
  Notifier& notifier_;
  EditorState state_;
  PosixFileOpener systemFiles_;
  FileOpener* opener_ = &systemFiles_;
};

} // namespace vendrel
