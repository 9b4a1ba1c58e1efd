// The terminal line editor on libedit: emacs key bindings, a history of the
// non-empty lines read.
#include <histedit.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "run/line_editor.h"

namespace run {

namespace {

constexpr int kHistoryLength = 500;

class LibeditEditor {
 public:
  LibeditEditor() : editor_(el_init("kavrel", stdin, stdout, stderr)), history_(history_init()) {
    if (!ready()) return;
    HistEvent event;
    history(history_, &event, H_SETSIZE, kHistoryLength);
    history(history_, &event, H_SETUNIQUE, 1);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LibeditEditor::prompt_of);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_SIGNAL, 1);  // the terminal is restored when a signal ends the program
    el_set(editor_, EL_HIST, history, history_);
  }
  ~LibeditEditor() {
    if (editor_ != nullptr) el_end(editor_);
    if (history_ != nullptr) history_end(history_);
  }
  LibeditEditor(const LibeditEditor&) = delete;
  LibeditEditor& operator=(const LibeditEditor&) = delete;

  bool ready() const { return editor_ != nullptr && history_ != nullptr; }

  std::optional<std::string> read(const std::string& prompt) {
    prompt_ = prompt;
    int count = 0;
    const char* typed = el_gets(editor_, &count);
    if (typed == nullptr || count <= 0) return std::nullopt;
    std::string line(typed, static_cast<std::size_t>(count));
    if (line.back() == '\n') line.pop_back();
    if (!line.empty()) {
      HistEvent event;
      history(history_, &event, H_ENTER, line.c_str());
    }
    return line;
  }

 private:
  static char* prompt_of(EditLine* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<LibeditEditor*>(self)->prompt_.data();
  }

  EditLine* editor_;
  History* history_;
  std::string prompt_;
};

}  // namespace

format::Console::PromptedReader terminal_line_editor() {
  auto editor = std::make_shared<LibeditEditor>();
  if (!editor->ready()) return {};
  return [editor](const std::string& prompt) { return editor->read(prompt); };
}

}  // namespace run
