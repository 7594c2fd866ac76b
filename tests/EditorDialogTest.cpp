#include "EditorTestSupport.h"

#include <DisplayLanguage.h>
#include <PrismoraIdentity.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace editortest;

namespace
{
    struct Language
    {
        const char* tag;
        bool japanese;
    };

    void PrintTo (const Language& language, std::ostream* out) { *out << '"' << language.tag << '"'; }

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
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\n", false, false, "\n");
            script.setExecutePermission (true);
            record.deleteFile();
            oldPath = std::getenv ("PATH");
            setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        }

        ~BrowserStandIn()
        {
            setenv ("PATH", oldPath.toRawUTF8(), 1);
            folder.deleteRecursively();
            record.deleteFile();
        }

        juce::StringArray launches() const
        {
            juce::StringArray lines;
            lines.addLines (record.loadFileAsString());
            lines.removeEmptyStrings();
            return lines;
        }

        juce::File folder = juce::File::createTempFile ("browser");
        juce::File record = folder.getSiblingFile (folder.getFileName() + "-launches.txt");
        juce::String oldPath;
    };

    struct EditorDialogs : ::testing::TestWithParam<Language>
    {
        void SetUp() override
        {
            prismoraTestSetDisplayLanguage (GetParam().tag);
            h.openEditor();
            h.showOnDesktop();
        }

        void TearDown() override
        {
            prismoraTestSetDisplayLanguage (nullptr);
            h.closeEditor();
            dismissAllAlerts();
        }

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
            EXPECT_EQ (contents.buttons, juce::StringArray ("  OK  "));
            EXPECT_EQ (contents.results, std::vector<int> { 1 });
            EXPECT_EQ (contents.icon, juce::MessageBoxIconType::NoIcon);
            EXPECT_FALSE (contents.anyShortcut);
            EXPECT_TRUE (alert->isCurrentlyModal());
            EXPECT_EQ (alert->getParentComponent(), nullptr);
        }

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

            EXPECT_EQ (contents.results, (std::vector<int> { 1, 2 }));
            EXPECT_EQ (contents.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_FALSE (contents.anyShortcut);
            EXPECT_TRUE (alert->isCurrentlyModal());
        }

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
    EXPECT_TRUE (visibleAlertWindows().empty());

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
    EXPECT_TRUE (static_cast<juce::Component*> (third)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pump (60);
    EXPECT_TRUE (visibleAlertWindows().empty());
}

TEST_P (EditorDialogs, DecliningTheNewVersionOpensAboutBoxInTheClicksLanguage)
{
    BrowserStandIn browser;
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
    ASSERT_TRUE (pumpUntil ([&] { return browser.launches().size() == 1; }, 5000));
    EXPECT_EQ (browser.launches()[0], PRISMORA_WEBSITE);
}

TEST_P (EditorDialogs, ClosingTheEditorWithADialogOpenDoesNothingMore)
{
    BrowserStandIn browser;
    h.processor->updateAvailable = true;

    h.logoButton().triggerClick();
    ASSERT_NE (onlyAlert(), nullptr);

    h.closeEditor();
    pump (200);

    // The dialog went with the editor; its late callback opened nothing.
    EXPECT_TRUE (visibleAlertWindows().empty());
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
    juce::Component::SafePointer<juce::Component> firstWindow (first);
    clickButton (first, 0);

    h.logoButton().triggerClick();
    auto* second = onlyAlert();
    expectAboutBox (second, GetParam().japanese);
    EXPECT_EQ (firstWindow.getComponent(), nullptr);
    pressEscape (second);
}

INSTANTIATE_TEST_SUITE_P (Languages, EditorDialogs,
                          ::testing::Values (Language { "en-US", false }, Language { "ja-JP", true }, Language { "ja", true },
                                             Language { "JA-JP", false }, Language { "jp", false }, Language { "zh-CN", false }),
                          [] (const auto& info) { auto name = juce::String (info.param.tag).replace ("-", "_"); return (name.isEmpty() ? juce::String ("empty") : name).toStdString(); });

TEST (EditorDialogSystemLanguage, FollowsTheSystemsAnswer)
{
    // Without an override the framework's own answer decides.
    prismoraTestSetDisplayLanguage (nullptr);
    const bool japanese = juce::SystemStats::getDisplayLanguage().startsWith ("ja");

    EditorHarness h;
    h.openEditor();
    h.logoButton().triggerClick();
    pump (20);
    auto alerts = visibleAlertWindows();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (readAlert (*alerts[0]).title, aboutTitle (japanese));
    h.closeEditor();
}

// Snapshots of both dialogs in both languages, for a person to look at. The
// Windows fonts the editor names are not on this machine: Japanese is shown
// with the IPA Gothic font in their place.
TEST (EditorDialogPictures, BothDialogsInBothLanguages)
{
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();

    for (const char* language : { "en-US", "ja-JP" })
    {
        SCOPED_TRACE (language);
        prismoraTestSetDisplayLanguage (language);
        EditorHarness h;
        h.openEditor();
        h.showOnDesktop();
        lf.setDefaultSansSerifTypefaceName (juce::String (language).startsWith ("ja") ? "IPAGothic" : "");

        for (bool newer : { true, false })
        {
            h.processor->updateAvailable = newer;
            h.logoButton().triggerClick();
            pump (30);
            auto alerts = visibleAlertWindows();
            ASSERT_EQ (alerts.size(), 1u);
            auto shot = alerts[0]->createComponentSnapshot (alerts[0]->getLocalBounds());
            saveArtefact (shot, juce::String (newer ? "dialog-new-version-" : "dialog-about-") + language);

            // Text was drawn: the window holds dark pixels on its light ground.
            int dark = 0;

            for (int y = 0; y < shot.getHeight(); ++y)
                for (int x = 0; x < shot.getWidth(); ++x)
                    dark += shot.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;

            EXPECT_GT (dark, 200);
            static_cast<juce::Component*> (alerts[0])->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            pump (60);
            dismissAllAlerts();
        }
    }

    prismoraTestSetDisplayLanguage (nullptr);
    lf.setDefaultSansSerifTypefaceName ({});
}
