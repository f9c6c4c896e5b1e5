// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The window in German: its captions, boxes and the batch's texts come from the catalogue the
// build compiled into the application folder, while what the program writes for machines (the
// encoder's command line, option.ini) stays the same in every language.

#include "CAppLocale.h"
#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CXHeaderCtrl.h"
#include "EngineTestSupport.h"
#include "ResourceIds.h"
#include "ScopedEnvironment.h"
#include "TraceLog.h"
#include "WindowTestSupport.h"
#include "WindowTexts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ResourceIds;

namespace {

namespace fs = std::filesystem;

constexpr const char* kGerman = "de_DE.UTF-8";

template <typename T> T& Control(wxWindow& dialog, int id) {
    T* control = dynamic_cast<T*>(dialog.FindWindow(id));
    EXPECT_NE(nullptr, control) << id;
    return *control;
}

/// The program's language set from the environment as the program sets it at start, put back
/// to the C locale when the object goes.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* locale) {
        m_environment.Set("LC_ALL", locale);
        m_environment.Set("LANG", locale);
        m_locale = std::make_unique<CAppLocale>();
        m_set = m_locale->Init(BinFolder());
    }
    ~ScopedLanguage() {
        // The toolkit's locale goes first: it puts the C locale back.
        m_locale.reset();
    }
    bool Set() const { return m_set; }
    bool CatalogLoaded() const { return m_locale->CatalogLoaded(); }

private:
    ScopedEnvironment m_environment;
    std::unique_ptr<CAppLocale> m_locale;
    bool m_set = false;
};

/// Every caption the window's controls show: labels, tab captions, column headers.
void CollectTexts(wxWindow& window, std::vector<wxString>& texts) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* header = dynamic_cast<CXHeaderCtrl*>(child)) {
            for (int i = 0; i < header->GetItemCount(); ++i) {
                texts.push_back(header->GetItemText(i));
            }
        } else if (auto* book = dynamic_cast<wxNotebook*>(child)) {
            for (size_t i = 0; i < book->GetPageCount(); ++i) {
                texts.push_back(book->GetPageText(i));
            }
        } else if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxStaticText*>(child) ||
                   dynamic_cast<wxCheckBox*>(child)) {
            texts.push_back(child->GetLabel());
        }
        CollectTexts(*child, texts);
    }
}

/// The command lines the engines wrote to the trace after `from` (one a conversion).
std::vector<std::string> CommandLines(const std::string& trace, size_t from) {
    std::vector<std::string> lines;
    std::istringstream text(trace.substr(from));
    for (std::string line; std::getline(text, line);) {
        if (line.find(" -ab ") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_out = m_dir.Path() + "out/";
        m_paths.appFolder = BinFolder();
        m_paths.settingsFile = m_dir.File("option.ini");
        m_paths.traceFile = TracePath();
        m_paths.scriptFile = m_dir.File("qel.avs");
    }
    void TearDown() override { CloseWindow(); }

    void OpenWindow() {
        WriteFile(m_paths.settingsFile,
                  "[Options]\nDIR=" + m_out + "\nAutoOpen=0\nAutoShutDown=0\n");
        m_dlg = new TestConverterDlg(m_paths, m_actions);
        m_dlg->Show();
    }
    void CloseWindow() {
        if (m_dlg && !m_dlg->IsBeingDeleted()) {
            m_dlg->Destroy();
        }
        EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
    }
    TestConverterDlg& Dlg() { return *m_dlg; }
    CCheckListCtrl& List() { return Control<CCheckListCtrl>(Dlg(), IDC_FILE_LIST); }
    wxNotebook& Tabs() { return Control<wxNotebook>(Dlg(), IDC_TARGET_TABS); }

    void Add(const std::vector<std::string>& files) {
        Dlg().filesToChoose.clear();
        for (const std::string& file : files) {
            Dlg().filesToChoose.Add(wxString::FromUTF8(file));
        }
        ClickButton(Dlg(), IDC_ADD);
    }
    bool EncodeToTheEnd() {
        ClickButton(Dlg(), IDC_ENCODE);
        return WaitFor([this] { return !Dlg().IsWorkerRunning(); }, 120000);
    }

    /// One conversion to WMA at 44100 Hz mono with the volume raised, then Exit: the command
    /// lines the trace got and the settings file Exit wrote.
    void ConvertAndExit(std::vector<std::string>& commandLines, std::string& settings) {
        OpenWindow();
        Add({ToneFile("language.wav", 1)});
        Tabs().SetSelection(1);
        Control<wxChoice>(Dlg(), IDC_SAMPLE_RATE).SetStringSelection("44100");
        Control<wxChoice>(Dlg(), IDC_CHANNEL).SetSelection(0);
        Control<wxSlider>(Dlg(), IDC_VOLUME).SetValue(300);
        const size_t traceStart = ReadFile(TracePath()).size();
        ASSERT_TRUE(EncodeToTheEnd());
        ASSERT_EQ(1, Dlg().Slot(0).bDone);
        commandLines = CommandLines(ReadFile(TracePath()), traceStart);
        ClickButton(Dlg(), IDC_EXIT);
        EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
        settings = ReadFile(m_paths.settingsFile);
    }

    TempDir m_dir;
    std::string m_out;
    AppPaths m_paths;
    RecordingActions m_actions;
    wxWeakRef<TestConverterDlg> m_dlg;
};

TEST_F(LanguageTest, UnderGermanTheCaptionsBoxesAndBatchTextsAreGerman) {
    ScopedLanguage german(kGerman);
    ASSERT_TRUE(german.Set()) << "the locale " << kGerman
                              << " is missing: scripts/install-deps.sh generates it";
    ASSERT_TRUE(german.CatalogLoaded())
        << "the build compiles de.po into " << BinFolder() << "locale";
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr)) << "numbers stay in the C locale";
    EXPECT_EQ(0, std::string(std::setlocale(LC_MESSAGES, nullptr)).rfind("de_DE", 0));
    OpenWindow();

    EXPECT_EQ("Zufügen", Control<wxButton>(Dlg(), IDC_ADD).GetLabel());
    EXPECT_EQ("Beenden", Control<wxButton>(Dlg(), IDC_EXIT).GetLabel());
    EXPECT_EQ("PC nach Abschluss herunterfahren ",
              Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).GetLabel());
    EXPECT_EQ("Lautst.:100%", Control<wxStaticText>(Dlg(), IDC_VOLUME_CAPTION).GetLabel());
    EXPECT_EQ("Nach MP3", Tabs().GetPageText(0));
    EXPECT_EQ("Mediendatei", List().GetHeaderCtrl().GetItemText(1));
    // No caption is left in English: a text the catalogue translates would change again.
    std::vector<wxString> texts;
    CollectTexts(Dlg(), texts);
    ASSERT_GT(texts.size(), 20u);
    for (const wxString& text : texts) {
        EXPECT_EQ(text, TranslatedText(text)) << "still English: \"" << text << "\"";
    }

    Dlg().Raise();
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(GrabClientArea(Dlg()).SaveFile(QEL_WINDOW_PICTURES "/main-window-de.png",
                                               wxBITMAP_TYPE_PNG));

    // The buttons keep their template's size: each German caption fits in its button.
    for (int id : {IDC_ADD, IDC_REMOVE, IDC_CLEAR, IDC_ENCODE, IDC_STOP, IDC_BROWSE, IDC_HELP,
                   IDC_ABOUT, IDC_EXIT}) {
        auto& button = Control<wxButton>(Dlg(), id);
        // Within the button's frame of a pixel or two on each side.
        EXPECT_LE(button.GetTextExtent(button.GetLabel()).x, button.GetSize().x - 4)
            << "\"" << button.GetLabel() << "\" is cut";
    }

    // A tab's options still follow its target under its German caption.
    Tabs().SetSelection(1);
    EXPECT_EQ(9u, Control<wxChoice>(Dlg(), IDC_BITRATE).GetCount());
    EXPECT_EQ("128", Control<wxChoice>(Dlg(), IDC_BITRATE).GetStringSelection());

    // A box of the window itself.
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ("Es ist keine Datei in der Liste ausgewählt! ", Dlg().boxes[0].text);
    EXPECT_EQ("Warnung", Dlg().boxes[0].caption);

    // The batch's texts, whole and filled in: row status, progress caption, the final box.
    Tabs().SetSelection(0);
    Add({ToneFile("german.wav", 1)});
    EXPECT_EQ("Bereit", List().GetItemText(0, 5));
    ASSERT_TRUE(EncodeToTheEnd());
    EXPECT_EQ("Fertig", List().GetItemText(0, 5));
    EXPECT_EQ("Kodierung zu 100 Prozent abgeschlossen..",
              Control<CCaptionProgressCtrl>(Dlg(), IDC_PROGRESS).GetLabel());
    ASSERT_EQ(2u, Dlg().boxes.size());
    EXPECT_EQ("Kodierung beendet!", Dlg().boxes[1].text);
    EXPECT_EQ("", Dlg().boxes[1].caption);
    EXPECT_TRUE(fs::exists(m_out + "german.mp3"));

    // A failure names the trace file inside the German sentence.
    WriteFile(m_dir.File("plain"), "a file, not a folder\n");
    Dlg().folderToChoose = m_dir.File("plain");
    ClickButton(Dlg(), IDC_BROWSE);
    Add({ToneFile("german.wav", 1)});
    ASSERT_TRUE(EncodeToTheEnd());
    ASSERT_EQ(3u, Dlg().boxes.size());
    // The reason that follows is the encoder's own line, left as it is.
    const wxString failure = Dlg().boxes[2].text;
    const wxString expected = wxString::FromUTF8(
        "Umwandlung fehlgeschlagen! Bitte senden Sie die Protokolldatei \"" + TracePath() +
        "\" an support@qel-audio.example.org, wie es die Hilfeseite \"Ein Problem melden\" "
        "erklärt.\nGrund: ");
    EXPECT_TRUE(failure.StartsWith(expected)) << failure;
    EXPECT_GT(failure.length(), expected.length()) << failure;
    EXPECT_EQ("Fehler", Dlg().boxes[2].caption);
}

TEST_F(LanguageTest, TheCommandLineAndTheSettingsAreTheSameInEveryLanguage) {
    std::vector<std::string> englishLines;
    std::string englishSettings;
    ConvertAndExit(englishLines, englishSettings);
    ASSERT_EQ(1u, englishLines.size());
    EXPECT_NE(std::string::npos, englishLines[0].find(" -ar 44100.00")) << englishLines[0];

    std::vector<std::string> germanLines;
    std::string germanSettings;
    {
        ScopedLanguage german(kGerman);
        ASSERT_TRUE(german.Set()) << "the locale " << kGerman << " is missing";
        ConvertAndExit(germanLines, germanSettings);
    }
    EXPECT_EQ(englishLines, germanLines);
    EXPECT_EQ(englishSettings, germanSettings);
}

TEST(AppLocaleTest, CataloguesAreFoundBesideTheProgramAndInTheInstalledTree) {
    EXPECT_EQ(
        (std::vector<std::string>{"/opt/q/lib/qel-audio-converter/locale", "/opt/q/share/locale"}),
        CAppLocale::CatalogFolders("/opt/q/lib/qel-audio-converter/"));
    // The build's folder holds the compiled catalogue the program reads.
    EXPECT_TRUE(FileExists(CAppLocale::CatalogFolders(BinFolder())[0] +
                           "/de/LC_MESSAGES/qel-audio-converter.mo"));
}

TEST(WindowTextsTest, PatternsKeepTheirValuesAndUnknownTextsStay) {
    ScopedLanguage german(kGerman);
    ASSERT_TRUE(german.CatalogLoaded());
    const struct {
        const char* english;
        const char* german;
    } cases[] = {
        {"Encoding 7 percent complete..", "Kodierung zu 7 Prozent abgeschlossen.."},
        {"/a b/c not exist! not exist!", "/a b/c not exist! existiert nicht!"},
        {"Vol:300%", "Lautst.:300%"},
        {"Convert fail! Please send the trace file \"/t/\" to \" to x@y\" to a@b",
         "Umwandlung fehlgeschlagen! Bitte senden Sie die Protokolldatei \"/t/\" to \" to "
         "x@y\" an a@b"},
        {"Convert fail! Please send the trace file \"\" to ",
         "Umwandlung fehlgeschlagen! Bitte senden Sie die Protokolldatei \"\" an "},
        {"Error", "Fehler"},
        {"", ""},
        {"Not a text of the program", "Not a text of the program"},
        {"Vol:", "Lautst.:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wxString::FromUTF8(c.german), TranslatedText(std::string(c.english)))
            << c.english;
    }
}

} // namespace
