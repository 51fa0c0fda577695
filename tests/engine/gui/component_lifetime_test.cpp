// Components that go away while the host, other components or the current event still refer to
// them. Run under the address sanitizer, a dangling pointer here is a failure.
#include <gtest/gtest.h>

#include "engine/gui/component.h"
#include "engine/gui/component_ref.h"
#include "tests/engine/gui/gui_fixtures.h"

namespace {

// Checks that references to a component are cleared when it is deleted, removed or hidden: weak
// refs, the host's routing pointers, the repaint list, the pending deletions and the modal chain.
// Deletion takes one of two paths: outside an event it happens at once, while inside a GEventScope
// it waits until the outermost scope closes, so a handler can go on using its own object. The host
// has to be constructed before the components and outlive them. A child belongs to its parent, and
// a component detached without deletion belongs to the test, which deletes it itself.
GComponent* MakeChild(GComponent* parent, int id) {
    auto* c = new Probe;
    c->Create(parent, STYLE_VISIBLE, 0, 0, 10, 10, id);
    return c;
}

TEST(ComponentRef, ClearsItselfWhenTheComponentIsDestroyed) {
    GComponentRef a;
    GComponentRef b;
    {
        GComponent c;
        a = &c;
        b = a;
        // The copy is destroyed before c, since locals go in reverse order, while a and b are
        // still set when c dies.
        GComponentRef copy(b);
        EXPECT_EQ(copy.Get(), &c);
        a = &c;  // same target again
        EXPECT_EQ(a.Get(), &c);
    }
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
}

// Refs drop out in three ways here: by delete, by assigning null and by leaving scope. The last
// one is declared after c and is therefore destroyed before it, so c must end with no ref still
// attached.
TEST(ComponentRef, ARefThatGoesFirstLeavesTheComponentClean) {
    GComponent c;
    auto* ref = new GComponentRef(&c);
    GComponentRef other(&c);
    delete ref;
    other = nullptr;
    GComponentRef last(&c);
    EXPECT_EQ(last.Get(), &c);
}

// Each routing pointer of the host set to a component that is then deleted, hidden or removed.
enum class Pointer { Capture, Focus, Hover, Pressed, KeyReceiver, Modal };
// RemoveChild only detaches the panel that holds the target, while RemoveAndDelete detaches and
// deletes the target itself.
enum class Removal { Delete, DeleteParent, RemoveChild, RemoveAndDelete, Hide };

struct LifetimeCase {
    Pointer pointer;
    Removal removal;
};

void PrintTo(const LifetimeCase& c, std::ostream* os) {
    // Both name tables are indexed by the enum value, so their order must match the enumerators,
    // and a new enumerator needs a name here as well as an entry in the lists that generate the
    // cases.
    static const char* const kPointers[] = {"capture", "focus", "hover", "pressed", "receiver",
                                            "modal"};
    static const char* const kRemovals[] = {"delete", "delete_parent", "remove", "remove_delete",
                                            "hide"};
    *os << kPointers[static_cast<int>(c.pointer)] << "_" << kRemovals[static_cast<int>(c.removal)];
}

class RoutingPointerTest : public ::testing::TestWithParam<LifetimeCase> {};

// The target sits two levels below the root, so DeleteParent and RemoveChild show that the host
// also forgets descendants of the component that goes. Only one pointer is set per case, but all
// are checked, because clearing one must not leave another pointing at the target.
TEST_P(RoutingPointerTest, NoPointerIsLeftToTheComponent) {
    const LifetimeCase& c = GetParam();
    TestHost host;
    auto* root = new GComponent;
    root->Create(nullptr, STYLE_VISIBLE, 0, 0, 60, 40, 1);
    GComponent* panel = MakeChild(root, 2);
    GComponent* target = MakeChild(panel, 3);
    // The target is put on the repaint list in each case, whichever pointer is under test, so the
    // loop below has an entry to miss.
    target->MarkDirty();
    switch (c.pointer) {
        case Pointer::Capture: host.SetCapture(target, HIT_CLIENT); break;
        case Pointer::Focus: host.SetFocusComponent(target); break;
        case Pointer::Hover: host.SetHover(target, HIT_CONTENT); break;
        case Pointer::Pressed: host.SetPressed(target, HIT_FRAME); break;
        case Pointer::KeyReceiver: host.SetKeyReceiver(target); break;
        case Pointer::Modal: target->DoModal(); break;
    }
    switch (c.removal) {
        case Removal::Delete: delete target; break;
        case Removal::DeleteParent: delete panel; break;
        case Removal::RemoveChild: GComponent::RemoveChild(panel, root, false); break;
        case Removal::RemoveAndDelete: GComponent::RemoveChild(target, panel, true); break;
        case Removal::Hide: target->SetVisible(false); break;
    }
    EXPECT_EQ(host.GetCapture(), nullptr);
    EXPECT_EQ(host.GetCapturePart(), 0);
    EXPECT_EQ(host.GetHover(), nullptr);
    EXPECT_EQ(host.GetPressed(), nullptr);
    EXPECT_EQ(host.GetKeyReceiver(), nullptr);
    EXPECT_EQ(host.GetTopModal(), nullptr);
    // Hiding keeps the component in the tree, so the focus and the repaint list are checked only
    // where the target was detached or destroyed. The target may already be freed here: its
    // address is compared and never followed.
    if (c.removal != Removal::Hide) {
        EXPECT_EQ(host.GetFocus(), nullptr);
        for (int i = 0; i < host.GetRepaintCount(); ++i) {
            EXPECT_NE(host.GetRepaintEntry(i), target);
        }
    }
    // Painting walks whatever is left on the list, so an entry to a freed component would be
    // touched here.
    host.PaintDirtyComponents();
    // The detached panel is no longer in the root's tree, so deleting the root would not free it.
    if (c.removal == Removal::RemoveChild) delete panel;
    delete root;
}

// Six pointers times five removals give 30 cases, built in a lambda so that no combination has to
// be written out.
INSTANTIATE_TEST_SUITE_P(
    AllPointers, RoutingPointerTest,
    ::testing::ValuesIn([] {
        std::vector<LifetimeCase> cases;
        for (Pointer p : {Pointer::Capture, Pointer::Focus, Pointer::Hover, Pointer::Pressed,
                          Pointer::KeyReceiver, Pointer::Modal}) {
            for (Removal r : {Removal::Delete, Removal::DeleteParent, Removal::RemoveChild,
                              Removal::RemoveAndDelete, Removal::Hide}) {
                cases.push_back({p, r});
            }
        }
        return cases;
    }()));

TEST(RepaintList, ADeletedDirtyComponentLeavesTheList) {
    TestHost host;
    auto* a = new GComponent;
    auto* b = new GComponent;
    a->Create(nullptr, STYLE_VISIBLE, 0, 0, 5, 5, 1);
    b->Create(nullptr, STYLE_VISIBLE, 0, 0, 5, 5, 2);
    a->MarkDirty();
    b->MarkDirty();
    // Two entries go in and one stays: b moves from index 1 to index 0.
    delete a;
    ASSERT_EQ(host.GetRepaintCount(), 1);
    EXPECT_EQ(host.GetRepaintEntry(0), b);
    host.PaintDirtyComponents();
    delete b;
}

TEST(RepaintList, AComponentDeletedWhilePaintingIsSkipped) {
    TestHost host;
    auto* victim = new Probe;
    victim->Create(nullptr, STYLE_VISIBLE, 0, 0, 5, 5, 2);
    // The paint hook captures nothing, and a static local can be used in a lambda without capture.
    static Probe* pending = nullptr;
    pending = victim;
    Probe killer;
    killer.Create(nullptr, STYLE_VISIBLE, 0, 0, 5, 5, 1);
    killer.on_paint = [](Probe*) { CurrentComponentHost->DeleteComponent(pending); };
    // The killer is marked first and so painted first, which means the victim is still waiting for
    // its paint when it is deleted.
    killer.MarkDirty();
    victim->MarkDirty();
    host.PaintDirtyComponents();
    EXPECT_EQ(killer.paints, 1);
    EXPECT_EQ(host.GetRepaintCount(), 0);
    EXPECT_EQ(host.GetPendingDeleteCount(), 0);
}

// Deletes its own dialog from inside a handler, then goes on using itself: legal because the
// deletion waits for the end of the event.
class SelfDestructor : public Probe {
public:
    // Removes the dialog first and only then logs the click and asks for its own visibility, so
    // both steps run on an object whose parent is already marked for deletion.
    void HandleClick(int flags, int x, int y) override {
        GComponent::RemoveChild(dialog, dialog->GetParent(), true);
        Probe::HandleClick(flags, x, y);
        log.push_back(IsVisible() ? "alive" : "hidden");
    }
    GComponent* dialog = nullptr;
};

TEST(DeferredDeletion, AHandlerMayDeleteItsOwnDialog) {
    TestHost host;
    GComponent scene;
    scene.Create(nullptr, STYLE_VISIBLE, 0, 0, 60, 40, 1);
    GComponent* dialog = MakeChild(&scene, 2);
    auto* button = new SelfDestructor;
    button->Create(dialog, STYLE_VISIBLE, 0, 0, 5, 5, 3);
    button->dialog = dialog;
    host.SetFocusComponent(button);
    GComponentRef button_ref(button);
    {
        // The scope stands for the event being routed. The dialog leaves the scene and the focus
        // is dropped at once; only the freeing is put off.
        GEventScope event(&host);
        button->HandleClick(0, 1, 1);
        EXPECT_EQ(scene.GetChildCount(), 0);
        // The dialog alone is pending. The button needs no entry of its own, since it goes with
        // its parent.
        EXPECT_EQ(host.GetPendingDeleteCount(), 1);
        EXPECT_EQ(host.GetFocus(), nullptr);
        EXPECT_EQ(button->Last(), "alive");
        EXPECT_EQ(button->Count("Click"), 1);
    }
    EXPECT_EQ(host.GetPendingDeleteCount(), 0);
    // The ref is the only thing that may be asked about the button now; the raw pointer is stale.
    EXPECT_EQ(button_ref.Get(), nullptr);
}

// Covers both paths: with no scope open the ref is null right after the call, and with two nested
// scopes the component survives the inner one. Only the outermost scope frees it.
TEST(DeferredDeletion, OutsideAnEventDeletionIsImmediate) {
    TestHost host;
    GComponent scene;
    GComponent* child = MakeChild(&scene, 2);
    GComponentRef ref(child);
    GComponent::RemoveChild(child, &scene, true);
    EXPECT_EQ(ref.Get(), nullptr);
    auto* root = new GComponent;
    GComponentRef root_ref(root);
    {
        GEventScope outer(&host);
        {
            GEventScope inner(&host);
            host.DeleteComponent(root);
            // Listing the root twice would free it twice when the outer scope ends.
            host.DeleteComponent(root);  // a second request changes nothing
        }
        EXPECT_EQ(root_ref.Get(), root);  // still the outer event
    }
    EXPECT_EQ(root_ref.Get(), nullptr);
}

TEST(DeferredDeletion, AComponentWaitingForDeletionMayBeDeletedDirectly) {
    TestHost host;
    auto* c = new GComponent;
    {
        GEventScope event(&host);
        host.DeleteComponent(c);
        // The destructor has to take the component off the pending list, or the end of the scope
        // would delete it a second time.
        delete c;
        EXPECT_EQ(host.GetPendingDeleteCount(), 0);
    }
}

// Common setting for the modal tests: a scene that takes parentless dialogs, and a field that has
// the focus before any dialog opens, so that its return can be seen.
class ModalTest : public ::testing::Test {
protected:
    ModalTest() {
        scene.Create(nullptr, STYLE_VISIBLE, 0, 0, 100, 100, 1);
        host.modal_parent = &scene;
        field = new Probe;
        field->Create(&scene, STYLE_VISIBLE, 0, 0, 10, 10, 2);
        host.SetFocusComponent(field);
    }
    Probe* MakeDialog(int id) {
        auto* d = new Probe;
        // Created without a parent and without STYLE_VISIBLE: attaching and showing the dialog is
        // left to DoModal.
        d->Create(nullptr, STYLE_BORDER, 10, 10, 50, 50, id);
        return d;
    }

    // The host is declared before the scene, so it is destroyed after it.
    TestHost host;
    GComponent scene;
    Probe* field;
};

TEST_F(ModalTest, DoModalAttachesToTheSceneAndEndModalDetachesAndRestoresTheFocus) {
    Probe* dialog = MakeDialog(10);
    dialog->DoModal();
    EXPECT_EQ(dialog->GetParent(), &scene);
    EXPECT_TRUE(dialog->IsAutoParented());
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->HasFocus());
    EXPECT_EQ(field->Last(), "KillFocus");
    EXPECT_EQ(dialog->Last(), "SetFocus");

    dialog->EndModal();
    EXPECT_EQ(dialog->GetParent(), nullptr);
    // Only the field is left. EndModal detaches the dialog but does not delete it, which is why
    // the test does.
    EXPECT_EQ(scene.GetChildCount(), 1);
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ(host.GetTopModal(), nullptr);
    EXPECT_TRUE(field->HasFocus());
    EXPECT_EQ(field->Last(), "SetFocus");
    EXPECT_FALSE(dialog->GetStyle() & STYLE_VISIBLE);
    delete dialog;
}

// Each dialog saves the modal and the focus it found, so the nesting is a chain: inner keeps
// outer, and outer keeps the field as its focus. Ending from the top undoes it one link at a time.
TEST_F(ModalTest, NestedModalsEndInTurn) {
    Probe* outer = MakeDialog(10);
    Probe* inner = MakeDialog(11);
    outer->DoModal();
    inner->DoModal();
    EXPECT_EQ(host.GetTopModal(), inner);
    EXPECT_EQ(inner->GetSavedModal(), outer);
    EXPECT_EQ(inner->GetSavedFocus(), outer);
    // A repeated call must not save again, or inner would record itself as the modal below and the
    // way back to outer would be lost.
    inner->DoModal();  // already modal: nothing
    EXPECT_EQ(inner->GetSavedModal(), outer);

    inner->EndModal();
    EXPECT_EQ(host.GetTopModal(), outer);
    EXPECT_TRUE(outer->HasFocus());
    outer->EndModal();
    EXPECT_EQ(host.GetTopModal(), nullptr);
    EXPECT_TRUE(field->HasFocus());
    outer->EndModal();  // not modal: nothing
    EXPECT_TRUE(field->HasFocus());
    delete inner;
    delete outer;
}

TEST_F(ModalTest, DeletingTheTopModalReturnsToTheOneBelow) {
    Probe* outer = MakeDialog(10);
    Probe* inner = MakeDialog(11);
    outer->DoModal();
    inner->DoModal();
    delete inner;
    EXPECT_EQ(host.GetTopModal(), outer);
    // The two children left are the field and the outer dialog.
    EXPECT_EQ(scene.GetChildCount(), 2);
    outer->EndModal();
    EXPECT_EQ(host.GetTopModal(), nullptr);
    delete outer;
}

TEST_F(ModalTest, DeletingAModalBelowTheTopSplicesTheChain) {
    Probe* a = MakeDialog(10);
    Probe* b = MakeDialog(11);
    Probe* c = MakeDialog(12);
    a->DoModal();
    b->DoModal();
    c->DoModal();
    // The chain is c to b to a. With b gone, c has to point at a, otherwise ending c would make a
    // freed dialog the top modal.
    delete b;
    EXPECT_EQ(c->GetSavedModal(), a);
    c->EndModal();
    EXPECT_EQ(host.GetTopModal(), a);
    a->EndModal();
    EXPECT_EQ(host.GetTopModal(), nullptr);
    delete c;
    delete a;
}

TEST_F(ModalTest, ASavedFocusThatIsDeletedIsNotRestored) {
    Probe* dialog = MakeDialog(10);
    dialog->DoModal();
    // No event is open, so the field is freed at once while the dialog still remembers it as the
    // focus to restore.
    GComponent::RemoveChild(field, &scene, true);
    EXPECT_EQ(dialog->GetSavedFocus(), nullptr);
    dialog->EndModal();
    EXPECT_EQ(host.GetFocus(), nullptr);
    delete dialog;
}

}  // namespace
