#pragma once
// The program's end as its windows see it. Once the program has begun to end, whatever way it
// ends (the update, the main window closed, the exit menu, the last window gone), nothing that
// belongs to its start or to its running life begins any more: the start-up steps still
// waiting (the settings database, the first draw update) are dropped.
namespace lq::ui {

// Whether the program has begun to end.
bool ProgramEnding();

// Marks the program as ending (idempotent). The exit routine calls it before it removes the
// windows that are left, and leaving the message loop marks it too.
void MarkProgramEnding();

// Ends the program: marks it as ending and leaves the message loop (every nested loop with it)
// with `code`. A second call, or one made after the loop has ended, changes nothing.
void EndProgram(int code);

}  // namespace lq::ui
