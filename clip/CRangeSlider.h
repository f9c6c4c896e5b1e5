#pragma once

#include <wx/control.h>
#include <wx/event.h>

// What a change of the selection was, carried in the event's GetInt().
constexpr int RANGE_LEFT_CHANGED = 0;
constexpr int RANGE_RIGHT_CHANGED = 1;
constexpr int RANGE_BOTH_CHANGED = 2;

/// Sent synchronously to the slider's parent on every change of the selection (drags, keys and
/// clamping); GetInt() holds the change code, GetId() the slider's id.
wxDECLARE_EVENT(EVT_RANGE_CHANGED, wxCommandEvent);

/// A horizontal slider with two thumbs selecting [left, right] of a range [min, max] of real
/// numbers. It paints itself, takes the mouse (either thumb, or the part between them to move
/// the whole selection) and the Left and Right arrow keys. UI thread only.
class CRangeSlider : public wxControl {
public:
    CRangeSlider() = default;
    CRangeSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    /// The range is [smaller, larger] of the two; the selection is clamped into it.
    void SetBounds(double a, double b);
    /// Stores the two values as given (not reordered), then clamps them into the range.
    void SetSelection(double left, double right);
    void GetSelection(double& left, double& right) const;
    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }

    // (the implementation adds its drawing, mouse and key handling here)

protected:
    double m_dMin = 0.0;
    double m_dMax = 1.0;
    double m_dLeft = 0.0;
    double m_dRight = 1.0;
};
