#pragma once
// The application object's form-creation call. Building a window runs its
// description (widgets, queries opened at creation); an error there leaves the
// call. Then its creation handler runs: a virtual handler cannot be reached from
// a constructor, so it runs here, guarded, and an error in it goes to the error
// handler while the creation goes on. The application object owns the window.
#include "platform/ui/Application.h"

#include <memory>
#include <utility>

namespace velka::forms {

template <class T, class... Args>
T* createForm(Args&&... args)
{
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    form->runFormCreate();
    return Application::instance().own(std::move(form));
}

} // namespace velka::forms
