// The owners give back exactly what they hold: one release for one reference, none for what was
// handed over, the previous value when they take a new one.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "OleAutTestSupport.h"

namespace {

using oleaut_test::CountedObject;

// The count in CountedObject shows each release. An owner takes over an existing reference without
// adding one, so the test sets the count to the references it hands out plus its own.
TEST(Owners, AnInterfaceReferenceIsReleasedOnceWhereverItGoes) {
    CountedObject object;
    object.references = 2;
    {
        winapi::Owned<IDispatch> first(&object);
        winapi::Owned<IDispatch> second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), &object);
        EXPECT_EQ(object.references, 2u) << "a move takes no reference";
    }
    // Both owners have ended, but the one that was moved from held nothing, so the count fell by
    // just one, from 2 to 1.
    EXPECT_EQ(object.references, 1u);

    // This owner takes over the single reference left, and Take gives it back before it could be
    // released.
    winapi::Owned<IDispatch> held(&object);
    EXPECT_EQ(held.Take(), &object);
    EXPECT_FALSE(held);
    EXPECT_EQ(object.references, 1u) << "a reference handed over is not released";

    CountedObject other;
    other.references = 2;
    // The reference just taken back goes into the owner again. Out then releases it, bringing the
    // count to 0, and exposes the slot for a new pointer. The object stays usable because its
    // Release does not delete it.
    held.Reset(&object);
    *held.Out() = &other;
    EXPECT_EQ(object.references, 0u) << "Out releases what was held";
    held = winapi::Owned<IDispatch>();
    EXPECT_EQ(other.references, 1u) << "an assignment releases what was held";
}

// Copying the VARIANT struct adds no reference, so `dispatch` may be used to fill an owner only
// while the count includes a reference for it.
TEST(Owners, AVariantIsClearedUnlessItWasHandedOver) {
    CountedObject object;
    object.references = 2;
    VARIANT dispatch;
    dispatch.vt = VT_DISPATCH;
    dispatch.pdispVal = &object;
    {
        winapi::OwnedVariant held(dispatch);
        winapi::OwnedVariant moved(std::move(held));
        EXPECT_EQ(held.vt, VT_EMPTY);
    }
    EXPECT_EQ(object.references, 1u);

    object.references = 2;
    winapi::OwnedVariant held(dispatch);
    VARIANT taken = held.Take();
    EXPECT_EQ(held.vt, VT_EMPTY);
    EXPECT_EQ(taken.pdispVal, &object);
    held.Reset(oleaut_test::StringVariant(u"replaces nothing"));
    EXPECT_EQ(object.references, 2u) << "what was taken stays the taker's";
    // Puts the taken reference back under an owner, which also frees the string held until now.
    held.Reset(taken);
}

TEST(Owners, TextsAndArraysAreFreedWithTheOwner) {
    // The sanitizer build reports what an owner would leak or free twice.
    winapi::OwnedBstr text(SysAllocString(u"owned"));
    // A move must leave null behind, or both destructors would free the same string.
    winapi::OwnedBstr other(std::move(text));
    EXPECT_EQ(text.Get(), nullptr);
    EXPECT_EQ(SysStringLen(other.Get()), 5u);
    *other.Out() = SysAllocString(u"again");

    winapi::OwnedArray array(SafeArrayCreateVector(VT_BSTR, 0, 2));
    // Element 1 is a string of its own, so the array's owner has to release the elements as well
    // as the array.
    oleaut_test::PutString(array.Get(), 1, u"element");
    winapi::OwnedArray moved;
    moved = std::move(array);
    EXPECT_EQ(array.Get(), nullptr);
    EXPECT_NE(moved.Get(), nullptr);
}

TEST(Owners, TextsSideBySideStartNullAndAreFreedWithTheOwner) {
    winapi::OwnedBstrs texts(3);
    ASSERT_TRUE(texts);
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(texts.Get()[index], nullptr);
    // Slot 1 is skipped on purpose, so the owner must cope with a null between two strings.
    texts[0] = SysAllocString(u"first");
    texts[2] = SysAllocString(u"third");
    EXPECT_EQ(oleaut_test::View(texts.Get()[2]), u"third");
    EXPECT_EQ(texts.Get()[1], nullptr) << "a slot left alone stays null";
}

TEST(Owners, AnExceptionsTextsAreFreedOnceByTheOwnerThatHoldsThem) {
    // As Invoke fills it: the texts are the caller's to free, a missing one stays null.
    winapi::OwnedException exception;
    EXPECT_EQ(exception.bstrSource, nullptr);
    exception.bstrSource = SysAllocString(u"source");
    exception.bstrDescription = SysAllocString(u"description");
    exception.scode = E_FAIL;
    // The move has to empty the source's strings, because both owners are destroyed at the end of
    // the test. Plain fields such as the code are carried along.
    winapi::OwnedException moved(std::move(exception));
    EXPECT_EQ(exception.bstrSource, nullptr);
    EXPECT_EQ(exception.bstrDescription, nullptr);
    EXPECT_EQ(std::u16string_view(moved.bstrSource), u"source");
    EXPECT_EQ(moved.bstrHelpFile, nullptr);
    EXPECT_EQ(moved.scode, E_FAIL);
}

}  // namespace
