// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/control.h>
#include <wx/timer.h>

#include <functional>

/// Static text turned into a web link: link, hover and visited colours, underline while the
/// mouse is over it, hand cursor, the address as tool tip, and a click that opens the address.
class CLinkLabel : public wxControl {
public:
    /// Opens an address; returns a shell-style result: above 32 is success.
    using Opener = std::function<int(const wxString& address)>;
    /// Tells the user that opening failed; receives the error box's text.
    using ErrorReporter = std::function<void(const wxString& text)>;

    static constexpr int kTimerId = 100;
    static constexpr int kTimerPeriodMs = 100;

    CLinkLabel() = default;
    CLinkLabel(wxWindow* parent, wxWindowID id, const wxString& label,
               const wxString& address = wxString(), const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);
    /// An empty address takes the label; an empty label shows the address.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxString& address = wxString(), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    ~CLinkLabel() override;

    void SetURL(const wxString& address);
    wxString GetURL() const { return m_strAddress; }
    void SetVisited(bool visited = true);
    bool GetVisited() const { return m_bVisited; }
    bool IsHovering() const { return m_bHovering; }

    /// Colour the text is drawn in now: hover, else visited, else link colour.
    wxColour GetCurrentColour() const;
    wxColour GetLinkColour() const { return m_clrLink; }
    wxColour GetVisitedColour() const { return m_clrVisited; }
    wxColour GetHoverColour() const { return m_clrHover; }
    /// The current colour as painted: unchanged on a light face, made readable on a dark one.
    wxColour GetDrawnColour() const;

    void SetLabel(const wxString& label) override;

    /// Replaces the action that opens the address (the desktop's handlers by default).
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    /// Replaces the error box (a beep and a message box by default).
    void SetErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }

    /// Follows the link as a click does.
    void Follow();

    /// Paints the label for the client rectangle into dc.
    void Draw(wxDC& dc, const wxRect& client);

    /// A static text never takes the keyboard focus.
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void FitToText();
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    /// Opens an address the desktop's way: the toolkit's default browser first, then the
    /// desktop's web handler (platform/WebAddressOpener).
    static int OpenWithDesktop(const wxString& address);

    wxColour m_clrLink{0, 0, 238};
    wxColour m_clrVisited{85, 26, 139};
    wxColour m_clrHover{255, 0, 0};
    bool m_bHovering = false;
    bool m_bVisited = false;
    wxString m_strAddress;
    wxFont m_fontUnderline;
    wxFont m_fontNormal;
    wxTimer m_timer;
    bool m_bPressed = false;
    Opener m_opener;
    ErrorReporter m_reportError;
};
