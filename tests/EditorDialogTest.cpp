#include "EditorTestSupport.h"

#include <DisplayLanguage.h>
#include <PrismoraIdentity.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace editortest;

namespace
{
    // One test parameter: the tag handed to the display-language hook, and whether the dialogs are
    // then expected in Japanese.
    struct Language
    {
        const char* tag;
        bool japanese;
    };

    // gtest calls this to print a parameter in failure messages, so a failure shows the quoted tag
    // rather than the struct's raw bytes.
    void PrintTo (const Language& language, std::ostream* out) { *out << '"' << language.tag << '"'; }

    // Literals holding Japanese text must be decoded as UTF-8; juce::String's plain const char*
    // constructor expects ASCII.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    juce::String aboutTitle (bool japanese)   { return japanese ? utf8 (u8"Prismoraについて") : "About Prismora"; }

    juce::String aboutText (bool japanese)
    {
        if (japanese)
            return utf8 (u8"Version:1.0.6\n\n"
                         u8"サウンドデザイン : トビン・アークウェル\n"
                         u8"UIデザイン : メラヴォーン\n"
                         u8"開発 : VELKOR-AUDIO（ヴェルコール・オーディオ）\n"
                         u8"販売 : （株）ブレンウィック\n\n"
                         u8"Copyright © 2026 VELKOR-AUDIO. All rights reserved.");

        return utf8 (u8"Version:1.0.6\n\n"
                     u8"Sound design : Tobin Arkwell\n"
                     u8"UI Design : MERAVONE\n"
                     u8"Development : VELKOR-AUDIO\n"
                     u8"Distribute : Brenwick Corp.\n\n"
                     u8"Copyright © 2026 VELKOR-AUDIO. All rights reserved.");
    }

    // A stand-in for the desktop's browser launcher, first on PATH, that
    // writes down the address it was asked to open.
    struct BrowserStandIn
    {
        BrowserStandIn()
        {
            folder.createDirectory();
            auto script = folder.getChildFile ("xdg-open");
            // The script appends its first argument and a newline to the record file, so each
            // launch adds exactly one line.
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\n", false, false, "\n");
            script.setExecutePermission (true);
            // Clears any record left by an earlier run, so only launches made during this test are
            // counted.
            record.deleteFile();
            oldPath = std::getenv ("PATH");
            // Prepending the folder makes the shell find this script before any real launcher of
            // the same name.
            setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        }

        // PATH is restored first, so later tests launch through the desktop's own launcher again.
        ~BrowserStandIn()
        {
            setenv ("PATH", oldPath.toRawUTF8(), 1);
            folder.deleteRecursively();
            record.deleteFile();
        }

        // Returns one entry per recorded launch; removeEmptyStrings drops the empty piece after
        // the final newline. When nothing was launched the file is absent and the list is empty.
        juce::StringArray launches() const
        {
            juce::StringArray lines;
            lines.addLines (record.loadFileAsString());
            lines.removeEmptyStrings();
            return lines;
        }

        // createTempFile only picks an unused name; the constructor turns that path into a
        // directory.
        juce::File folder = juce::File::createTempFile ("browser");
        juce::File record = folder.getSiblingFile (folder.getFileName() + "-launches.txt");
        juce::String oldPath;
    };

    struct EditorDialogs : ::testing::TestWithParam<Language>
    {
        void SetUp() override
        {
            // The hook is set before openEditor, so the editor is built in the chosen language.
            prismoraTestSetDisplayLanguage (GetParam().tag);
            h.openEditor();
            h.showOnDesktop();
        }

        void TearDown() override
        {
            // Clearing the hook lets later tests fall back to the desktop's language settings.
            prismoraTestSetDisplayLanguage (nullptr);
            h.closeEditor();
            // Runs after the editor has closed, so an alert left open by a failed expectation
            // cannot reach the next test.
            dismissAllAlerts();
        }

        // Pumps briefly so a just-clicked dialog can appear. Returns null when there are no alerts
        // or more than one, so callers' null checks catch both cases.
        juce::AlertWindow* onlyAlert()
        {
            pump (20);
            auto alerts = visibleAlertWindows();
            return alerts.size() == 1 ? alerts[0] : nullptr;
        }

        void expectAboutBox (juce::AlertWindow* alert, bool japanese)
        {
            ASSERT_NE (alert, nullptr);
            const auto contents = readAlert (*alert);
            EXPECT_EQ (contents.title, aboutTitle (japanese));
            EXPECT_EQ (contents.message, aboutText (japanese));
            // The label has two spaces on each side, and the comparison is exact, so the padding
            // is part of what is checked.
            EXPECT_EQ (contents.buttons, juce::StringArray ("  OK  "));
            EXPECT_EQ (contents.results, std::vector<int> { 1 });
            EXPECT_EQ (contents.icon, juce::MessageBoxIconType::NoIcon);
            EXPECT_FALSE (contents.anyShortcut);
            EXPECT_TRUE (alert->isCurrentlyModal());
            // A null parent means the box is its own desktop window, not a child of the editor.
            EXPECT_EQ (alert->getParentComponent(), nullptr);
        }

        // Button 0 accepts and opens the website; button 1 declines. The tests below use the
        // buttons in that order.
        void expectUpdateDialog (juce::AlertWindow* alert, bool japanese)
        {
            ASSERT_NE (alert, nullptr);
            const auto contents = readAlert (*alert);

            if (japanese)
            {
                EXPECT_EQ (contents.title, utf8 (u8"新しいバージョンのPrismoraがリリースされています"));
                EXPECT_EQ (contents.message, utf8 (u8"Webサイトから新しいバージョンを入手しますか？ "));
                EXPECT_EQ (contents.buttons, juce::StringArray (utf8 (u8"はい"), utf8 (u8"いいえ")));
            }
            else
            {
                EXPECT_EQ (contents.title, "New Prismora is released");
                EXPECT_EQ (contents.message, "Do you want to get the new version ? ");
                EXPECT_EQ (contents.buttons, juce::StringArray ("Yes, open the webpage", "No, check later"));
            }

            // Result codes follow the buttons: 1 for accept, 2 for decline.
            EXPECT_EQ (contents.results, (std::vector<int> { 1, 2 }));
            EXPECT_EQ (contents.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_FALSE (contents.anyShortcut);
            EXPECT_TRUE (alert->isCurrentlyModal());
        }

        // Looks the button up by its label, taken from readAlert at the given index. After the
        // click it pumps so the dialog's modal callback runs.
        void clickButton (juce::AlertWindow* alert, int index)
        {
            ASSERT_NE (alert, nullptr);
            const auto contents = readAlert (*alert);
            auto* button = findAlertButton (*alert, contents.buttons[index]);
            ASSERT_NE (button, nullptr);
            button->triggerClick();
            pump (60);
        }

        void pressEscape (juce::AlertWindow* alert)
        {
            ASSERT_NE (alert, nullptr);
            // The call goes through the Component base, where keyPressed is public. The
            // expectation checks that the alert handled Escape.
            EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            pump (60);
        }

        EditorHarness h;
    };
}

TEST_P (EditorDialogs, LogoOpensAboutBoxWithoutNewerVersion)
{
    h.logoButton().triggerClick();
    auto* about = onlyAlert();
    expectAboutBox (about, GetParam().japanese);

    // Escape and OK both only hide it.
    pressEscape (about);
    // Escape leaves no visible alert.
    EXPECT_TRUE (visibleAlertWindows().empty());

    // No newer version is flagged here, so the notice button is shown by hand; its click must
    // still give the about box.
    h.noticeButton().setVisible (true);
    h.noticeButton().triggerClick();
    auto* again = onlyAlert();
    expectAboutBox (again, GetParam().japanese);
    clickButton (again, 0);
    EXPECT_TRUE (visibleAlertWindows().empty());

    // Return presses the box's only button.
    h.logoButton().triggerClick();
    auto* third = onlyAlert();
    ASSERT_NE (third, nullptr);
    // Return must be handled and must close the box, just as the OK button does.
    EXPECT_TRUE (static_cast<juce::Component*> (third)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pump (60);
    EXPECT_TRUE (visibleAlertWindows().empty());
}

TEST_P (EditorDialogs, DecliningTheNewVersionOpensAboutBoxInTheClicksLanguage)
{
    BrowserStandIn browser;
    // Set before the first click, while the notice button is still hidden.
    h.processor->updateAvailable = true;

    // The flag at the click decides, before the notice button has appeared.
    h.logoButton().triggerClick();
    auto* update = onlyAlert();
    expectUpdateDialog (update, GetParam().japanese);

    // The language may change meanwhile: the about box keeps the click's.
    prismoraTestSetDisplayLanguage (GetParam().japanese ? "en-US" : "ja-JP");
    clickButton (update, 1);
    auto* about = onlyAlert();
    expectAboutBox (about, GetParam().japanese);
    // Declining hides the update dialog before the about box is shown.
    EXPECT_FALSE (update->isVisible());
    clickButton (about, 0);

    // Escape declines too.
    prismoraTestSetDisplayLanguage (GetParam().tag);
    h.noticeButton().triggerClick();
    update = onlyAlert();
    expectUpdateDialog (update, GetParam().japanese);
    pressEscape (update);
    expectAboutBox (onlyAlert(), GetParam().japanese);
    pressEscape (onlyAlert());

    // Neither way of declining may launch the browser.
    EXPECT_TRUE (browser.launches().isEmpty());
}

TEST_P (EditorDialogs, AcceptingOpensTheWebsiteAndNothingElse)
{
    BrowserStandIn browser;
    h.processor->updateAvailable = true;

    h.noticeButton().triggerClick();
    auto* update = onlyAlert();
    expectUpdateDialog (update, GetParam().japanese);
    clickButton (update, 0);

    EXPECT_TRUE (visibleAlertWindows().empty());
    // The launch completes asynchronously, so the test polls the record file until exactly one
    // launch is written, within pumpUntil's limit of 5000.
    ASSERT_TRUE (pumpUntil ([&] { return browser.launches().size() == 1; }, 5000));
    // The recorded argument must be the website macro itself, with nothing added.
    EXPECT_EQ (browser.launches()[0], PRISMORA_WEBSITE);
}

TEST_P (EditorDialogs, ClosingTheEditorWithADialogOpenDoesNothingMore)
{
    BrowserStandIn browser;
    h.processor->updateAvailable = true;

    h.logoButton().triggerClick();
    ASSERT_NE (onlyAlert(), nullptr);

    // Closes the editor while the update dialog is still modal.
    h.closeEditor();
    pump (200);

    // The dialog went with the editor; its late callback opened nothing.
    EXPECT_TRUE (visibleAlertWindows().empty());
    // No modal component may remain after the editor has gone.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (browser.launches().isEmpty());

    // The same for the about box.
    h.processor->updateAvailable = false;
    h.openEditor();
    h.logoButton().triggerClick();
    ASSERT_NE (onlyAlert(), nullptr);
    h.closeEditor();
    pump (100);
    EXPECT_TRUE (visibleAlertWindows().empty());
}

TEST_P (EditorDialogs, EachClickBuildsAFreshWindow)
{
    h.logoButton().triggerClick();
    auto* first = onlyAlert();
    ASSERT_NE (first, nullptr);
    // SafePointer turns null once the window it watches is deleted.
    juce::Component::SafePointer<juce::Component> firstWindow (first);
    clickButton (first, 0);

    h.logoButton().triggerClick();
    auto* second = onlyAlert();
    expectAboutBox (second, GetParam().japanese);
    // The first window was deleted after OK rather than kept for reuse.
    EXPECT_EQ (firstWindow.getComponent(), nullptr);
    pressEscape (second);
}

// Six tags. Only "ja-JP" and "ja" are expected in Japanese; "JA-JP", "jp", "zh-CN" and "en-US"
// expect English. gtest names may hold only letters, digits and underscores, so "ja-JP" becomes
// "ja_JP", and an empty tag would be named "empty".
INSTANTIATE_TEST_SUITE_P (Languages, EditorDialogs,
                          ::testing::Values (Language { "en-US", false }, Language { "ja-JP", true }, Language { "ja", true },
                                             Language { "JA-JP", false }, Language { "jp", false }, Language { "zh-CN", false }),
                          [] (const auto& info) { auto name = juce::String (info.param.tag).replace ("-", "_"); return (name.isEmpty() ? juce::String ("empty") : name).toStdString(); });

// Without the test hook the desktop's language settings decide.
TEST (EditorDialogSystemLanguage, FollowsTheDesktopsLanguage)
{
    // With the hook cleared, only the environment decides the language.
    prismoraTestSetDisplayLanguage (nullptr);

    // Each row is passed to ScopedLocaleEnvironment. A language list starting with ja beats an
    // English lang (row two). lcAll "C" overrides a Japanese lang (row three). Nothing set gives
    // English.
    const struct { const char* language; const char* lcAll; const char* lang; bool japanese; } rows[] {
        { nullptr, nullptr, "ja_JP.UTF-8", true },
        { "ja:en", nullptr, "en_US.UTF-8", true },
        { nullptr, "C", "ja_JP.UTF-8", false },
        { nullptr, nullptr, "en_US.UTF-8", false },
        { nullptr, nullptr, "zh_CN.UTF-8", false },
        { nullptr, nullptr, nullptr, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.lang != nullptr ? row.lang : "LANG unset");
        ScopedLocaleEnvironment environment (row.language, row.lcAll, nullptr, row.lang);

        // A new harness for each row, so each editor is built under that row's environment.
        EditorHarness h;
        h.openEditor();
        h.logoButton().triggerClick();
        pump (20);
        auto alerts = visibleAlertWindows();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (readAlert (*alerts[0]).title, aboutTitle (row.japanese));
        EXPECT_EQ (readAlert (*alerts[0]).message, aboutText (row.japanese));
        h.closeEditor();
        pump (50);
    }

    // Clears the default sans-serif face on the shared LookAndFeel, so later tests start from the
    // framework's face even if an editor changed it.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ({});
}

namespace
{
    // Text ink in a dialog's snapshot: in its text area above the buttons,
    // and on each button.
    struct DialogInk
    {
        // Ink counted in the area above the buttons.
        int textArea = 0;
        // One count per TextButton, in child order.
        std::vector<int> buttons;
    };

    DialogInk inkOf (juce::AlertWindow& alert, const juce::Image& shot)
    {
        DialogInk ink;
        // Starts at the image's height, so a dialog without buttons has a text area reaching the
        // bottom.
        int buttonsTop = shot.getHeight();

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                buttonsTop = juce::jmin (buttonsTop, button->getY());
                // Each button's bounds, shrunk by 4 pixels on each side, are measured against the
                // button's own colour.
                ink.buttons.push_back (inkPixels (shot, button->getBounds().reduced (4), button->findColour (juce::TextButton::buttonColourId)));
            }

        // Clear of the window's outline.
        const juce::Rectangle<int> textArea { 4, 4, shot.getWidth() - 8, buttonsTop - 8 };
        // The text area is measured against the alert's background colour.
        ink.textArea = inkPixels (shot, textArea, alert.findColour (juce::AlertWindow::backgroundColourId));
        return ink;
    }
}

// Both dialogs as a user sees them, with only the desktop's language set:
// the editor alone chooses the face. Snapshots are kept for a person to look
// at; the Japanese ones must carry about as much text ink as the English.
TEST (EditorDialogPictures, BothDialogsInBothLanguages)
{
    prismoraTestSetDisplayLanguage (nullptr);
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    lf.setDefaultSansSerifTypefaceName ({});   // as in a freshly loaded module

    // Keyed by snapshot name, such as "dialog-about-ja-JP"; operator[] creates each entry when it
    // is first assigned.
    std::map<std::string, DialogInk> inks;

    // English first: its editor leaves the framework's face.
    for (const char* locale : { "en_US.UTF-8", "ja_JP.UTF-8" })
    {
        SCOPED_TRACE (locale);
        // Only the locale's "ja" prefix selects the Japanese expectations.
        const bool japanese = juce::String (locale).startsWith ("ja");
        ScopedLocaleEnvironment environment (nullptr, nullptr, nullptr, locale);

        EditorHarness h;
        h.openEditor();
        h.showOnDesktop();

        // With a newer version flagged the click raises the update dialog; without it, the about
        // box.
        for (bool newer : { true, false })
        {
            h.processor->updateAvailable = newer;
            h.logoButton().triggerClick();
            pump (30);
            auto alerts = visibleAlertWindows();
            ASSERT_EQ (alerts.size(), 1u);

            const auto contents = readAlert (*alerts[0]);
            // The title equals the about title exactly when no newer version is flagged.
            EXPECT_EQ (contents.title == aboutTitle (japanese), ! newer);

            const auto name = std::string (newer ? "dialog-new-version-" : "dialog-about-") + (japanese ? "ja-JP" : "en-US");
            auto shot = alerts[0]->createComponentSnapshot (alerts[0]->getLocalBounds());
            saveArtefact (shot, name);
            inks[name] = inkOf (*alerts[0], shot);

            // Every button shows its label.
            for (size_t i = 0; i < inks[name].buttons.size(); ++i)
                EXPECT_GT (inks[name].buttons[i], 15) << name << ", button " << i;

            // Escape on the update dialog declines and opens the about box, so dismissAllAlerts
            // then clears whatever is still open before the next click.
            static_cast<juce::Component*> (alerts[0])->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            pump (60);
            dismissAllAlerts();
        }
    }

    for (const char* dialog : { "dialog-about-", "dialog-new-version-" })
    {
        const auto english = inks[dialog + std::string ("en-US")].textArea;
        const auto japanese = inks[dialog + std::string ("ja-JP")].textArea;
        EXPECT_GT (english, 500) << dialog;
        // For example, if the English text area has 2000 ink pixels, the Japanese one needs more
        // than 1000. This catches Japanese text drawn as missing glyphs or left blank.
        EXPECT_GT (japanese, english / 2) << dialog << ": Japanese " << japanese << ", English " << english;
    }

    // Leaves the shared LookAndFeel as the test found it.
    lf.setDefaultSansSerifTypefaceName ({});
}
