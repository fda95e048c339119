#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_template.h"
#include "dialogs/property_sheet.h"

namespace warblex {

class Bird;

// What every configuration page has in common: the bird it edits (which outlives the sheet),
// and the loading flag, set while the page itself fills or re-selects its controls. Every change
// is written to the bird when the control changes; the sheet's buttons add nothing.
//
// GUI thread only.
class BirdPage : public dialogs::PropertyPage {
  public:
    BirdPage(dialogs::DialogTemplate pageTemplate, dialogs::DialogServices& services, Bird& bird);

    Bird& EditedBird() const { return bird_; }
    bool IsLoading() const { return loading_ != 0; }

  protected:
    // Sets the loading flag for its lifetime; nests.
    class Loading {
      public:
        explicit Loading(BirdPage& page) : page_(page) { ++page_.loading_; }
        ~Loading() { --page_.loading_; }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

      private:
        BirdPage& page_;
    };

    // A change handler that returns at once while the page is loading.
    void OnChange(int id, dialogs::Notification code, std::function<void()> handler);

    Bird& bird_;

  private:
    int loading_ = 0;
};

// The template of a configuration page: 300 by 146 dialog units in "MS Sans Serif" 8 point, its
// caption the tab's text.
dialogs::DialogTemplate PageTemplate(std::string caption,
                                     std::vector<dialogs::ControlTemplate> controls);

// The kinds of control the pages' templates hold, with the styles they give them.
dialogs::ControlTemplate TextAt(std::string caption, dialogs::DialogRect rect);
// A text with an id, sunken, its line centred vertically (shows a path).
dialogs::ControlTemplate SunkenLabelAt(int id, std::string caption, dialogs::DialogRect rect);
dialogs::ControlTemplate GroupBoxAt(std::string caption, dialogs::DialogRect rect);
// With a border, scrolling horizontally.
dialogs::ControlTemplate EditAt(int id, dialogs::DialogRect rect);
// Horizontal with automatic ticks, below unless `ticksAbove`.
dialogs::ControlTemplate TrackbarAt(int id, dialogs::DialogRect rect, bool ticksAbove = false);
// Not sorted, telling its selection changes.
dialogs::ControlTemplate ListBoxAt(int id, dialogs::DialogRect rect);
// Not sorted; `rect`'s height is that of the dropped list.
dialogs::ControlTemplate DropDownListAt(int id, dialogs::DialogRect rect, bool disabled = false);
dialogs::ControlTemplate CheckBoxAt(int id, std::string caption, dialogs::DialogRect rect);
// `startsGroup` begins a new group of radio buttons.
dialogs::ControlTemplate RadioButtonAt(int id, std::string caption, dialogs::DialogRect rect,
                                       bool startsGroup = false);
dialogs::ControlTemplate PushButtonAt(int id, std::string caption, dialogs::DialogRect rect,
                                      bool disabled = false);

}  // namespace warblex
