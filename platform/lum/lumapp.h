// The toolkit's application object: loads and unloads a module's resources (layout bundle, skins).
// Implemented by the client's toolkit; UI thread.
#pragma once

#include "com/com.h"
#include "win/win.h"

class CLumApp {
public:
    static CLumApp* GetCurrentSession();

    // Loads `module`'s layout bundle `layout` (null: keep the one loaded) and applies skin `skin`
    // (null: none). Returns false when something could not be loaded; what loaded before stays.
    virtual bool LoadResource(HINSTANCE module, const wchar_t* layout, const wchar_t* skin) = 0;
    virtual void UnloadResource(HINSTANCE module) = 0;

protected:
    virtual ~CLumApp() = default;
};
