#pragma once
// Browser boxes from the browser module (liblqbrowser.so beside the program, or among an
// installed copy's libraries), loaded on first use. The box is a QWidget with the properties
// "url" (read and write) and "title".
#include <QString>

class QWidget;

namespace lq::ui {

// Loads the module now; before the application object exists this lets the browser engine
// set up its shared graphics contexts. False when it cannot be loaded.
bool LoadBrowserModule();

// A new browser box whose page alerts go through the program's message boxes; nullptr when
// the module cannot be loaded (or LQ_NO_WEB_ENGINE=1 is set).
QWidget* CreateBrowser(QWidget* parent);

}  // namespace lq::ui
