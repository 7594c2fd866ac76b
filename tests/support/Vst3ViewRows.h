/*
 * Drives a VST3 editor view through the sequences of calls a host can make and checks each answer,
 * the reported size and what stays registered with the host's run loop. Each row returns an empty
 * string or a run of failure texts ending in "; ". A platform's test fills a Platform with its
 * parent window, platform types, frame and instance factories and idle hook. ViewTarget builds one
 * instance, its editor view and two HostFrames from that Platform. Most rows run through opened,
 * which sets the frame and attaches first, and most end in closeInOrder. finish then releases the
 * view and the instance and collects leftover registrations and late frame calls.
 */
#pragma once

// The VST3 module's editor view against a host's calls: every order of
// opening and closing, a view that outlives its instance, and the sizes,
// scale factors and pointers a host hands it. Plain C++ and the SDK's
// interface headers only: the Linux and the Windows tests share the rows,
// each with its own window, frame and event loop.

#include "Vst3Guard.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace prismora::vst3view::test
{
    using namespace Steinberg;
    using vst3guard::test::Instance;

    // The one size every size check expects from getSize. A scale factor multiplies it: 1.5 gives
    // 1200 x 630.
    constexpr int32 editorWidth = 800, editorHeight = 420;

    //==============================================================================
    // The host's frame around one view. It answers resizeView as hosts do (by
    // sizing the view with onSize) and notes any call that comes after the
    // host closed it. A platform whose frame offers a run loop (Linux) also
    // tells what of the plug-in's is still registered with it.
    class HostFrame : public IPlugFrame
    {
    public:
        // Virtual so that a platform frame made through makeFrame is destroyed whole through the
        // base unique_ptr.
        virtual ~HostFrame() = default;

        // Answers FUnknown and IPlugFrame itself and passes any other id to otherInterface, which
        // a platform frame can override to offer more, such as its run loop.
        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
        {
            // A null output slot is refused before anything is written.
            if (obj == nullptr)
                return kInvalidArgument;

            if (vst3guard::test::sameId (queried, FUnknown_iid) || vst3guard::test::sameId (queried, IPlugFrame_iid))
            {
                *obj = static_cast<IPlugFrame*> (this);
                return kResultOk;
            }

            *obj = otherInterface (queried);
            // Whatever otherInterface hands back is taken as is. A null result means kNoInterface.
            return *obj != nullptr ? kResultOk : kNoInterface;
        }

        // Reference counts are ignored, so the view's addRef and release on its frame never decide
        // when the frame is destroyed.
        uint32 PLUGIN_API addRef() override  { return 1; }   // owned by the row
        uint32 PLUGIN_API release() override { return 1; }

        // Answers as hosts do, by handing the requested rectangle straight back to the view's
        // onSize, so the view's own answer is returned.
        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
        {
            // Noted before the argument check, so a late call is recorded even if it carries null
            // pointers.
            noteIfClosed ("resizeView");

            if (view == nullptr || newSize == nullptr)
                return kInvalidArgument;

            return view->onSize (newSize);
        }

        // Handlers and timers of the plug-in's still registered here.
        virtual int registrations() const { return 0; }

        // The host closes the window: the frame and its run loop go, and
        // nothing may reach them afterwards.
        void close() { closed = true; }

        // What reached the frame or its run loop after close(), or an empty string.
        const std::string& lateCalls() const { return late; }

        // Serves what is due in the run loop, without waiting.
        virtual void turn() {}

    protected:
        // Default for platforms with nothing beyond IPlugFrame. Every other id gets kNoInterface.
        virtual void* otherInterface (const TUID) { return nullptr; }

        // Protected so a platform frame can note late calls on its run loop the same way. Each
        // note ends in "; " so several join into one report.
        void noteIfClosed (const char* call)
        {
            if (closed)
                late += std::string (call) + " after the host closed the frame; ";
        }

        // Set only by close() and never cleared, so every call after close() is noted.
        bool closed = false;

    private:
        std::string late;
    };

    // What a platform's host offers the rows.
    struct Platform
    {
        // Handed unchanged to every attached call in the rows.
        void* parent = nullptr;              // the window the editor goes into
        FIDString type = nullptr;            // the platform type the module takes
        FIDString foreignType = nullptr;     // one it does not take
        // Called twice per ViewTarget, once for the main frame and once for the frame swapped in.
        std::function<std::unique_ptr<HostFrame>()> makeFrame;
        // Also called a second time by the row with two views.
        std::function<std::unique_ptr<Instance>()> makeInstance;   // initialised and connected
        // May be empty. pump checks it before calling.
        std::function<void()> idle;          // the platform's own events, if any
        // Rows that expect registrations to appear check this, or check that a frame already had
        // some, before counting one as missing.
        bool runLoop = false;                // frames offer a run loop (Linux)
    };

    //==============================================================================
    // One row's host: the instance, its view and two frames.
    class ViewTarget
    {
    public:
        // Members are initialised in declaration order: instance, then both frames. If the
        // instance is not valid, view stays null and open() reports "no view".
        explicit ViewTarget (Platform& p)
            : platform (p), instance (p.makeInstance()), frame (p.makeFrame()), otherFrame (p.makeFrame())
        {
            if (instance->valid())
                view = instance->controller->createView (Vst::ViewType::kEditor);
        }

        // Releasing the view in the destructor body means both frames and the instance still exist
        // while the view lets go of them. The members are destroyed only after that.
        ~ViewTarget() { releaseView(); }

        // Releases the view if the row has not, then tells what the run loops
        // saw: anything left registered, anything after they closed.
        std::string finish()
        {
            // Both the view and the instance go before the frames are read, so whatever either
            // leaves registered or calls late is counted. The frames themselves live on until the
            // destructor.
            releaseView();
            instance.reset();

            std::string problems;

            // Registrations are counted on both frames, since a row may have moved the view to
            // otherFrame.
            for (auto* f : { frame.get(), otherFrame.get() })
            {
                if (f->registrations() != 0)
                    problems += std::to_string (f->registrations()) + " registration(s) left in a run loop; ";

                problems += f->lateCalls();
            }

            return problems;
        }

        // Safe to call twice: std::exchange nulls the member before release, so the destructor
        // does nothing after finish or a row has released it.
        void releaseView()
        {
            if (view != nullptr)
                std::exchange (view, nullptr)->release();
        }

        // Frame set and attached, as a host opens an editor, then a moment to settle.
        std::string open()
        {
            // Failure texts from open carry no trailing "; ". opened returns them as the whole row
            // result.
            if (view == nullptr)
                return "no view";

            // The frame is set before attaching, the order a host opens an editor in. Another
            // order is tested by its own row.
            if (view->setFrame (frame.get()) != kResultOk)
                return "setFrame refused";

            if (view->attached (platform.parent, platform.type) != kResultOk)
                return "attached refused";

            // Gives the editor's first timer ticks and paints time to run before the row's checks.
            pump (300);
            return {};
        }

        // Turns the host's event loops for a while.
        void pump (int milliseconds)
        {
            // A do-while, so even pump(0) turns each loop once. pump(100) makes about 20 passes of
            // at most 5 ms sleep plus the turns.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

            do
            {
                // Both frames are served, because a row may have moved the view's registrations to
                // otherFrame.
                frame->turn();
                otherFrame->turn();

                if (platform.idle)
                    platform.idle();

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
            while (std::chrono::steady_clock::now() < end);
        }

        // What getSize answers, as "w x h", or why there is none.
        std::string size()
        {
            // Answers in the same "w x h" form that sizeIs builds, so the two compare as strings.
            // A refused getSize yields its code instead, which never matches.
            ViewRect r;
            const auto answer = view->getSize (&r);

            if (answer != kResultOk)
                return "getSize answered " + std::to_string (answer);

            return std::to_string (r.getWidth()) + " x " + std::to_string (r.getHeight());
        }

        Platform& platform;
        std::unique_ptr<Instance> instance;
        std::unique_ptr<HostFrame> frame, otherFrame;
        IPlugView* view = nullptr;
    };

    //==============================================================================
    // Rows: each returns what went wrong, or an empty string.

    struct ViewRow
    {
        // Printed by PrintTo in place of the row, so a failing case is shown by this name.
        std::string name;
        // Returns an empty string for a pass, or the joined failure texts.
        std::function<std::string (ViewTarget&)> run;
    };

    // Lets GoogleTest print a row parameter by its name instead of its bytes.
    inline void PrintTo (const ViewRow& row, std::ostream* out) { *out << row.name; }

    // Compares result codes exactly. For example, getting kResultFalse where kResultOk was wanted
    // yields "removed answered 1, not 0; " for the call named removed.
    inline std::string answerIs (tresult got, tresult want, const std::string& call)
    {
        return got == want ? std::string() : call + " answered " + std::to_string (got) + ", not " + std::to_string (want) + "; ";
    }

    // A refused getSize shows as "size getSize answered N, not 800 x 420; ", so size and answer
    // failures read alike.
    inline std::string sizeIs (ViewTarget& t, int32 width, int32 height)
    {
        const auto want = std::to_string (width) + " x " + std::to_string (height);
        const auto got = t.size();
        return got == want ? std::string() : "size " + got + ", not " + want + "; ";
    }

    inline std::string fixedSize (ViewTarget& t) { return sizeIs (t, editorWidth, editorHeight); }

    // Only the rectangle received is reported. The caller's name for the check is not included.
    inline std::string rectIs (const ViewRect& r, int32 l, int32 tp, int32 rt, int32 b)
    {
        if (r.left == l && r.top == tp && r.right == rt && r.bottom == b)
            return {};

        return "rectangle " + std::to_string (r.left) + ", " + std::to_string (r.top) + ", " + std::to_string (r.right) + ", "
               + std::to_string (r.bottom) + "; ";
    }

    // Closes an open view in the given order, closes the frame's run loop
    // and checks nothing of the view's is left in it.
    inline std::string closeInOrder (ViewTarget& t, bool frameFirst)
    {
        // The view is not released here. That is left to the row, finish or the destructor.
        std::string r;

        // frameFirst drops the frame before removed(), the order the row name ties to the SDK.
        // Otherwise removed() comes first.
        if (frameFirst)
        {
            r += answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)");
            r += answerIs (t.view->removed(), kResultOk, "removed");
        }
        else
        {
            r += answerIs (t.view->removed(), kResultOk, "removed");
            r += answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)");
        }

        // Checked before close(), while the run loop still exists: once the view is both detached
        // and frameless, nothing of it may remain registered.
        if (t.frame->registrations() != 0)
            r += "after removed() and setFrame (nullptr), " + std::to_string (t.frame->registrations()) + " registration(s) left; ";

        // Closing and then pumping makes any call the view still makes to this frame land in
        // lateCalls, which finish reports.
        t.frame->close();
        t.pump (100);
        return r;
    }

    inline std::vector<ViewRow> viewRows()
    {
        std::vector<ViewRow> rows;
        // Takes the name and body by value and moves them into the new row.
        const auto add = [&rows] (std::string name, std::function<std::string (ViewTarget&)> run)
        {
            rows.push_back ({ std::move (name), std::move (run) });
        };

        // Wraps a body so it runs only after open() succeeds. If open fails, its text replaces the
        // body's result.
        const auto opened = [] (std::function<std::string (ViewTarget&)> body)
        {
            return [body] (ViewTarget& t)
            {
                const auto failure = t.open();
                return failure.empty() ? body (t) : failure;
            };
        };

        //------------------------------------------------------------------------------
        // Opening and closing, in every order a host uses.
        add ("closed frame first as the SDK does", opened ([] (ViewTarget& t) { return closeInOrder (t, true); }));
        // Same checks as the row above, with removed() before setFrame(nullptr).
        add ("closed removed first", opened ([] (ViewTarget& t) { return closeInOrder (t, false); }));
        // No setFrame(nullptr): removed() alone must clear the run loop while the frame is still
        // set.
        add ("removed and released with the frame kept", opened ([] (ViewTarget& t) {
            auto r = answerIs (t.view->removed(), kResultOk, "removed");
            r += t.frame->registrations() != 0 ? "removed() left a registration; " : "";
            t.releaseView();
            t.frame->close();
            return r; }));
        // Neither removed() nor setFrame(nullptr) is called. Releasing the view alone must take
        // its registrations with it.
        add ("released while attached", opened ([] (ViewTarget& t) {
            t.releaseView();
            auto r = t.frame->registrations() != 0 ? std::string ("the released view left a registration; ") : std::string();
            t.frame->close();
            return r; }));
        // The frame is closed and pumped while the view is still attached. Any call the frameless
        // view makes to the old frame then shows in lateCalls.
        add ("frame dropped while attached, released without removed", opened ([] (ViewTarget& t) {
            auto r = answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)");
            r += t.frame->registrations() != 0 ? "the dropped frame keeps a registration; " : "";
            t.frame->close();
            t.pump (100);
            t.releaseView();
            return r; }));
        // A second attached on the same view after removed() must open again at the fixed size.
        add ("reopened after removed", opened ([] (ViewTarget& t) {
            auto r = answerIs (t.view->removed(), kResultOk, "removed");
            r += answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultOk, "attached again");
            t.pump (300);
            r += fixedSize (t);
            return r + closeInOrder (t, true); }));
        // hadLoop records whether this platform registered anything at all, so the move to the new
        // frame is only demanded where a run loop exists.
        add ("frame swapped while attached", opened ([] (ViewTarget& t) {
            const auto hadLoop = t.frame->registrations() != 0;
            auto r = answerIs (t.view->setFrame (t.otherFrame.get()), kResultOk, "setFrame (other)");
            r += t.frame->registrations() != 0 ? "the old frame keeps a registration; " : "";

            if (hadLoop && t.otherFrame->registrations() == 0)
                r += "the new frame's run loop got nothing; ";

            // The old frame is closed and pumped before the rest, so any use of it after the swap
            // becomes a late call.
            t.frame->close();
            t.pump (200);
            r += answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)");
            r += answerIs (t.view->removed(), kResultOk, "removed");
            t.otherFrame->close();
            return r; }));
        // Setting the same frame again must be accepted and must leave the view closable as usual.
        add ("frame set twice", opened ([] (ViewTarget& t) {
            auto r = answerIs (t.view->setFrame (t.frame.get()), kResultOk, "setFrame (same)");
            t.pump (100);
            return r + closeInOrder (t, true); }));
        // A second attach while attached is refused with kResultFalse and leaves the size
        // unchanged.
        add ("attached twice", opened ([] (ViewTarget& t) {
            auto r = answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultFalse, "attached again");
            t.pump (100);
            r += fixedSize (t);
            return r + closeInOrder (t, true); }));
        // Only the first removed() succeeds. The frame is dropped afterwards with the view already
        // detached.
        add ("removed twice", opened ([] (ViewTarget& t) {
            auto r = answerIs (t.view->removed(), kResultOk, "removed");
            r += answerIs (t.view->removed(), kResultFalse, "removed again");
            return r + answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)"); }));
        // Runs without opened: removed() is refused both before and after a frame is set, and the
        // view must still attach normally after those refusals.
        add ("removed without attached", [] (ViewTarget& t) {
            auto r = answerIs (t.view->removed(), kResultFalse, "removed");
            r += answerIs (t.view->setFrame (t.frame.get()), kResultOk, "setFrame");
            r += answerIs (t.view->removed(), kResultFalse, "removed with a frame");
            // Still opens afterwards.
            r += answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultOk, "attached");
            t.pump (200);
            r += fixedSize (t);
            return r + closeInOrder (t, true); });
        // Attaching first and setting the frame later. On a run-loop platform the registrations
        // must follow the late frame.
        add ("attached before its frame is set", [] (ViewTarget& t) {
            auto r = answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultOk, "attached");
            t.pump (200);
            r += answerIs (t.view->setFrame (t.frame.get()), kResultOk, "setFrame");

            if (t.platform.runLoop && t.frame->registrations() == 0)
                r += "the frame's run loop got nothing; ";

            t.pump (200);
            r += fixedSize (t);
            return r + closeInOrder (t, true); });
        // A base HostFrame offers no run loop and counts no registrations. finish does not see it,
        // so its late calls are added to this row's result.
        add ("frame without a run loop", [] (ViewTarget& t) {
            // The platform's window system alone: on Linux the plug-in's own
            // message thread then runs the editor beside the host's calls.
            HostFrame plain;
            auto r = answerIs (t.view->setFrame (&plain), kResultOk, "setFrame");
            r += answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultOk, "attached");

            // Five rounds interleave pumps with onSize at the view's own size, each expected to
            // succeed.
            for (int i = 0; i < 5; ++i)
            {
                t.pump (50);
                ViewRect own { 0, 0, editorWidth, editorHeight };
                r += answerIs (t.view->onSize (&own), kResultOk, "onSize");
            }

            r += fixedSize (t);
            r += answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)");
            r += answerIs (t.view->removed(), kResultOk, "removed");
            plain.close();
            // The view is released before plain is destroyed at the end of the lambda.
            t.releaseView();
            return r + plain.lateCalls(); });
        // A second instance and view share the first frame. hadLoop limits the run-loop check to
        // platforms that registered anything.
        add ("two views on one run loop", opened ([] (ViewTarget& t) {
            const auto hadLoop = t.frame->registrations() != 0;
            auto second = t.platform.makeInstance();
            // A second instance that is not valid leaves view null, and the row reports "no second
            // view".
            auto* view = second->valid() ? second->controller->createView (Vst::ViewType::kEditor) : nullptr;

            if (view == nullptr)
                return std::string ("no second view");

            auto r = answerIs (view->setFrame (t.frame.get()), kResultOk, "second setFrame");
            r += answerIs (view->attached (t.platform.parent, t.platform.type), kResultOk, "second attached");
            t.pump (200);

            // Closing one leaves the other's registration in place.
            r += answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)");
            r += answerIs (t.view->removed(), kResultOk, "removed");

            // After the first view closes, the second view's registration must still be there.
            if (hadLoop && t.frame->registrations() == 0)
                r += "closing one view took the other's run loop away; ";

            t.pump (200);
            r += answerIs (view->setFrame (nullptr), kResultOk, "second setFrame (nullptr)");
            r += answerIs (view->removed(), kResultOk, "second removed");
            r += t.frame->registrations() != 0 ? "both views closed, a registration left; " : "";
            // The second view is released before its instance is reset, the reverse of the rows
            // where the view outlives its instance.
            view->release();
            second.reset();
            t.frame->close();
            return r; }));
        // A frame is set but the view is never attached before release. finish still checks the
        // frames afterwards.
        add ("released without attached", [] (ViewTarget& t) {
            auto r = answerIs (t.view->setFrame (t.frame.get()), kResultOk, "setFrame");
            t.releaseView();
            return r; });

        //------------------------------------------------------------------------------
        // A view that outlives its instance: the host terminates and releases
        // component and controller first.
        add ("outlives its instance, closed after a loop turn", opened ([] (ViewTarget& t) {
            // Resetting instance ends component and controller while the view stays open. The pump
            // lets the editor's timer run without them.
            t.instance.reset();
            t.pump (300);   // the editor's timer ticks
            return closeInOrder (t, true); }));
        // No pump: the view is closed at once, removed() first.
        add ("outlives its instance, removed at once", opened ([] (ViewTarget& t) {
            t.instance.reset();
            return closeInOrder (t, false); }));
        // The row itself checks nothing. finish still reports leftover registrations and late
        // calls.
        add ("outlives its instance, released while attached", opened ([] (ViewTarget& t) {
            t.instance.reset();
            t.pump (200);
            t.releaseView();
            t.frame->close();
            return std::string(); }));
        // Attaching after the instance ended is refused. removed() is then refused too, because
        // the view never attached.
        add ("outlives its instance, attached afterwards", [] (ViewTarget& t) {
            auto r = answerIs (t.view->setFrame (t.frame.get()), kResultOk, "setFrame");
            t.instance.reset();
            r += answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultFalse, "attached");
            t.pump (100);
            r += answerIs (t.view->removed(), kResultFalse, "removed");
            return r; });
        // Here the view is detached while the instance lives. Reopening after the instance has
        // ended must be refused.
        add ("outlives its instance, reopened", opened ([] (ViewTarget& t) {
            auto r = answerIs (t.view->removed(), kResultOk, "removed");
            t.instance.reset();
            r += answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultFalse, "attached after the instance ended");
            t.pump (100);
            return r + answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)"); }));

        //------------------------------------------------------------------------------
        // Content scale factors: one a display can have is taken, anything
        // else refused with the size unchanged.
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        const auto inf = std::numeric_limits<float>::infinity();

        struct Factor { const char* name; float value; };

        // Each factor is captured by value into its own row, so the row keeps its factor after the
        // loop ends.
        for (const Factor f : { Factor { "0", 0.0f }, Factor { "NaN", nan }, Factor { "inf", inf }, Factor { "minus inf", -inf },
                                Factor { "minus 1", -1.0f }, Factor { "minus 0", -0.0f }, Factor { "tiny 1e-30", 1.0e-30f },
                                Factor { "huge 1e30", 1.0e30f }, Factor { "max float", std::numeric_limits<float>::max() },
                                Factor { "100", 100.0f }, Factor { "denormal", std::numeric_limits<float>::denorm_min() } })
        {
            add (std::string ("scale factor ") + f.name + " refused", opened ([f] (ViewTarget& t) {
                // The interface from queried is released by the row before the view is closed.
                auto* scale = vst3guard::test::queried<IPlugViewContentScaleSupport> (t.view, IPlugViewContentScaleSupport_iid);

                if (scale == nullptr)
                    return std::string ("no IPlugViewContentScaleSupport");

                // Each of these factors must be refused with kInvalidArgument, and the view keeps
                // 800 x 420.
                auto r = answerIs (scale->setContentScaleFactor (f.value), kInvalidArgument, "setContentScaleFactor");
                t.pump (200);
                r += fixedSize (t);
                // A valid factor still works afterwards.
                r += answerIs (scale->setContentScaleFactor (1.5f), kResultOk, "setContentScaleFactor (1.5)");
                t.pump (100);
                // 1.5 times 800 x 420 is exactly 1200 x 630.
                r += sizeIs (t, 1200, 630);
                scale->release();
                return r + closeInOrder (t, true); }));
        }

        add ("scale factors a display has", opened ([] (ViewTarget& t) {
            auto* scale = vst3guard::test::queried<IPlugViewContentScaleSupport> (t.view, IPlugViewContentScaleSupport_iid);

            if (scale == nullptr)
                return std::string ("no IPlugViewContentScaleSupport");

            std::string r;

            // Each step is checked against the rounded product: 2 gives 1600 x 840, 1.25 gives
            // 1000 x 525, 0.5 gives 400 x 210, 4 gives 3200 x 1680, and 1 returns to 800 x 420.
            for (const float f : { 2.0f, 1.25f, 0.5f, 4.0f, 1.0f })
            {
                r += answerIs (scale->setContentScaleFactor (f), kResultOk, "setContentScaleFactor (" + std::to_string (f) + ")");
                t.pump (100);
                r += sizeIs (t, (int32) std::lround (editorWidth * f), (int32) std::lround (editorHeight * f));
            }

            scale->release();
            return r + closeInOrder (t, true); }));
        // A refused factor before the view opens must not change the size it opens at. Any failure
        // text from open is appended as is.
        add ("scale factor refused before attached", [] (ViewTarget& t) {
            auto* scale = vst3guard::test::queried<IPlugViewContentScaleSupport> (t.view, IPlugViewContentScaleSupport_iid);

            if (scale == nullptr)
                return std::string ("no IPlugViewContentScaleSupport");

            auto r = answerIs (scale->setContentScaleFactor (std::numeric_limits<float>::quiet_NaN()), kInvalidArgument, "setContentScaleFactor");
            scale->release();
            r += t.open();
            r += fixedSize (t);
            return r + closeInOrder (t, true); });

        //------------------------------------------------------------------------------
        // Sizes from the host: the editor has one.
        constexpr int32 big = 1 << 20;
        constexpr int32 minInt = std::numeric_limits<int32>::min(), maxInt = std::numeric_limits<int32>::max();

        // onSize holds the answer onSize must give for this rectangle. The fixed size must hold
        // afterwards whatever the answer.
        struct SizeCase { const char* name; ViewRect rect; tresult onSize; };

        // Other sizes are refused with kResultFalse and the view's own size is accepted at any
        // origin. Inverted rectangles and rectangles whose width or coordinates reach the int32
        // limits are expected to give kInvalidArgument.
        for (const SizeCase c : { SizeCase { "2^20 square", { 0, 0, big, big }, kResultFalse },
                                  SizeCase { "another size", { 0, 0, 1000, 600 }, kResultFalse },
                                  SizeCase { "empty", { 0, 0, 0, 0 }, kResultFalse },
                                  SizeCase { "its own size", { 0, 0, editorWidth, editorHeight }, kResultOk },
                                  SizeCase { "its own size at negative coordinates", { -1000, -500, -1000 + editorWidth, -500 + editorHeight }, kResultOk },
                                  SizeCase { "inverted", { editorWidth, editorHeight, 0, 0 }, kInvalidArgument },
                                  SizeCase { "inverted width", { 100, 0, 0, editorHeight }, kInvalidArgument },
                                  SizeCase { "whole int range", { minInt, minInt, maxInt, maxInt }, kInvalidArgument },
                                  SizeCase { "at the int limit", { maxInt - editorWidth, maxInt - editorHeight, maxInt, maxInt }, kInvalidArgument },
                                  SizeCase { "negative 2^20 square", { -big, -big, 0, 0 }, kResultFalse } })
        {
            // Every case adds two rows, one for onSize and one for checkSizeConstraint.
            add (std::string ("onSize ") + c.name, opened ([c] (ViewTarget& t) {
                auto rect = c.rect;
                auto r = answerIs (t.view->onSize (&rect), c.onSize, "onSize");
                t.pump (200);   // a repaint or two
                r += fixedSize (t);
                return r + closeInOrder (t, true); }));

            add (std::string ("checkSizeConstraint ") + c.name, opened ([c] (ViewTarget& t) {
                auto rect = c.rect;
                // Casting to int64 before std::abs keeps minInt from overflowing. Coordinates
                // within 2^24 count as fitting, so "at the int limit" and "whole int range" must
                // be refused and every other case accepted.
                const auto fits = std::abs ((int64) rect.left) <= (1 << 24) && std::abs ((int64) rect.top) <= (1 << 24)
                               && std::abs ((int64) rect.right) <= (1 << 24) && std::abs ((int64) rect.bottom) <= (1 << 24);
                auto r = answerIs (t.view->checkSizeConstraint (&rect), fits ? kResultOk : kInvalidArgument, "checkSizeConstraint");

                // The one size, from the host's corner; a refused rectangle stays as it was.
                r += fits ? rectIs (rect, c.rect.left, c.rect.top, c.rect.left + editorWidth, c.rect.top + editorHeight)
                          : rectIs (rect, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
                t.pump (100);
                r += fixedSize (t);
            return r + closeInOrder (t, true); }));
        }

        // Runs without opened, so the calls before open() reach a view that was never attached.
        add ("sizes before attached and after removed", [] (ViewTarget& t) {
            // huge is reset before each call that takes it, because an answering call may have
            // rewritten the rectangle.
            ViewRect huge { 0, 0, big, big };
            auto r = answerIs (t.view->onSize (&huge), kResultFalse, "onSize before attached");
            r += fixedSize (t);
            // canResize is refused before, during and after attachment, matching the fixed size.
            r += answerIs (t.view->canResize(), kResultFalse, "canResize before attached");
            r += t.open();
            r += answerIs (t.view->canResize(), kResultFalse, "canResize");
            r += answerIs (t.view->removed(), kResultOk, "removed");
            huge = { 0, 0, big, big };
            r += answerIs (t.view->onSize (&huge), kResultFalse, "onSize after removed");
            r += answerIs (t.view->canResize(), kResultFalse, "canResize after removed");
            ViewRect size;
            // Once removed, getSize and checkSizeConstraint are refused as well as onSize.
            r += answerIs (t.view->getSize (&size), kResultFalse, "getSize after removed");
            huge = { 0, 0, big, big };
            r += answerIs (t.view->checkSizeConstraint (&huge), kResultFalse, "checkSizeConstraint after removed");
            return r + answerIs (t.view->setFrame (nullptr), kResultOk, "setFrame (nullptr)"); });

        //------------------------------------------------------------------------------
        // A value that is not a number, from the host, while the editor shows:
        // the editor's timer must not hand it to a slider, which would post
        // changes for ever and hang the host's loop.
        add ("gain NaN from the host with the editor open", opened ([] (ViewTarget& t) {
            // Uses the instance still held by the target. This row never resets it.
            auto* controller = t.instance->controller;
            // All bits set marks that no parameter has been found yet.
            Vst::ParamID gain = ~Vst::ParamID (0);

            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                // Nine char16 including the terminator, and std::equal compares all nine, so a
                // longer title that merely starts with kvPhase2 does not match. If several match,
                // the last one wins.
                const char16 title[] { 'k', 'v', 'P', 'h', 'a', 's', 'e', '2', 0 };

                if (controller->getParameterInfo (i, info) == kResultOk && std::equal (title, title + 9, info.title))
                    gain = info.id;
            }

            if (gain == ~Vst::ParamID (0))
                return std::string ("no kvPhase2");

            // A valid value first, then NaN, then a valid value again, with pumps between them so
            // the editor's timer reads each one.
            controller->setParamNormalized (gain, 0.25);
            t.pump (200);
            controller->setParamNormalized (gain, std::numeric_limits<double>::quiet_NaN());
            t.pump (300);   // the editor's ticks; never returns if a slider holds NaN
            controller->setParamNormalized (gain, 0.5);
            t.pump (200);

            // The size is read only after the loop turns return, so reaching this point already
            // shows the pump did not hang.
            auto r = fixedSize (t);
            return r + closeInOrder (t, true); }));

        //------------------------------------------------------------------------------
        // Pointers and the rest of IPlugView.
        add ("null pointers", [] (ViewTarget& t) {
            // Runs without opened: null output pointers are checked first on a detached view, then
            // again once it is attached.
            auto r = answerIs (t.view->getSize (nullptr), kInvalidArgument, "getSize (nullptr)");
            r += answerIs (t.view->onSize (nullptr), kInvalidArgument, "onSize (nullptr)");
            r += answerIs (t.view->checkSizeConstraint (nullptr), kInvalidArgument, "checkSizeConstraint (nullptr)");
            r += answerIs (t.view->isPlatformTypeSupported (nullptr), kResultFalse, "isPlatformTypeSupported (nullptr)");
            r += answerIs (t.view->queryInterface (IPlugView_iid, nullptr), kInvalidArgument, "queryInterface (iid, nullptr)");

            // obj starts pointing at itself, so a non-null value afterwards shows that
            // queryInterface with a null id did not clear its output.
            void* obj = &obj;
            r += answerIs (t.view->queryInterface (nullptr, &obj), kInvalidArgument, "queryInterface (nullptr, obj)");
            r += obj != nullptr ? "queryInterface left its output set; " : "";

            r += answerIs (t.view->setFrame (t.frame.get()), kResultOk, "setFrame");
            // A null parent or type is refused with kInvalidArgument. A known but foreign type, or
            // an unknown type, is refused with kResultFalse.
            r += answerIs (t.view->attached (nullptr, t.platform.type), kInvalidArgument, "attached (nullptr, type)");
            r += answerIs (t.view->attached (t.platform.parent, nullptr), kInvalidArgument, "attached (parent, nullptr)");
            r += answerIs (t.view->attached (t.platform.parent, t.platform.foreignType), kResultFalse, "attached (parent, another platform)");
            r += answerIs (t.view->attached (t.platform.parent, "no such platform"), kResultFalse, "attached (parent, unknown platform)");
            // None of the refused attaches may register anything with the run loop.
            r += t.frame->registrations() != 0 ? "a refused attach registered with the run loop; " : "";

            // Refused attaches leave it closed: it still opens.
            r += answerIs (t.view->attached (t.platform.parent, t.platform.type), kResultOk, "attached");
            t.pump (200);
            r += answerIs (t.view->getSize (nullptr), kInvalidArgument, "getSize (nullptr) while attached");
            r += answerIs (t.view->onSize (nullptr), kInvalidArgument, "onSize (nullptr) while attached");
            r += answerIs (t.view->checkSizeConstraint (nullptr), kInvalidArgument, "checkSizeConstraint (nullptr) while attached");
            r += fixedSize (t);
            return r + closeInOrder (t, true); });
        // The key, wheel and focus answers are not checked. The row passes if the size stays
        // fixed, closing reports nothing and finish finds nothing left.
        add ("keys, wheel and focus", opened ([] (ViewTarget& t) {
            std::string r;

            // Three keys times three codes give nine down and up pairs, with the code also passed
            // as the modifiers.
            for (const char16 key : { (char16) 0, (char16) 'a', (char16) 0xFFFF })
            {
                for (const int16 code : { (int16) 0, (int16) -1, (int16) 0x7FFF })
                {
                    t.view->onKeyDown (key, code, code);
                    t.view->onKeyUp (key, code, code);
                }
            }

            // Wheel distances include zero, a huge negative value, NaN and infinity.
            for (const float d : { 0.0f, 1.0f, -1.0e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
                t.view->onWheel (d);

            t.view->onFocus (true);
            t.view->onFocus (false);
            // TBool is an unsigned byte in the SDK, so 77 is a true value that is neither 0 nor 1.
            t.view->onFocus (77);
            t.pump (200);
            r += fixedSize (t);
            return r + closeInOrder (t, true); }));
        // Needs neither frame nor attachment. Only the platform's own type may be reported as
        // supported.
        add ("platform types", [] (ViewTarget& t) {
            auto r = answerIs (t.view->isPlatformTypeSupported (t.platform.type), kResultOk, "isPlatformTypeSupported (own)");
            r += answerIs (t.view->isPlatformTypeSupported (t.platform.foreignType), kResultFalse, "isPlatformTypeSupported (other)");
            r += answerIs (t.view->isPlatformTypeSupported (""), kResultFalse, "isPlatformTypeSupported (\"\")");
            return r; });

        return rows;
    }
}
