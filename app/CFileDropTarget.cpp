#include "CFileDropTarget.h"

bool CFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) {
    return m_receiver && m_receiver(paths);
}
