#pragma once
// Browser boxes from the browser module (liblqbrowser.so beside the program, or among an
// installed copy's libraries), loaded on first use. The box is a QWidget with the properties
// "url" (read and write) and "title".
#include <QString>

class QObject;
class QWidget;

namespace lq::ui {

// Loads the module now; before the application object exists this lets the browser engine
// set up its shared graphics contexts. False when it cannot be loaded.
bool LoadBrowserModule();

// A new browser box whose page alerts go through the program's message boxes; nullptr when
// the module cannot be loaded (or LQ_NO_WEB_ENGINE=1 is set).
QWidget* CreateBrowser(QWidget* parent);

// Brings the browser engine up ahead of the first browser box, so that the first window with one
// opens without holding the window's thread up for the engine's start: the module is loaded
// on a task's thread, then the engine is started on the window's thread in a few steps, each
// queued behind the events waiting. Nothing once `context` is gone or the program is ending,
// nor when the module cannot be loaded (or LQ_NO_WEB_ENGINE=1 is set).
void WarmUpBrowser(QObject* context);

}  // namespace lq::ui
