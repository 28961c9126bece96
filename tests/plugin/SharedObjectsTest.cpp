// The library's shared objects: created in list order, owned by the application
// object, released in the same order with each global cleared before its object
// goes; and the report export's modal flag.
#include "plugin/SharedObjects.h"

#include "plugin/PluginAbi.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList eventLog;

struct Probe : QObject {
    Probe(QString name, Probe** global)
        : m_name(std::move(name))
        , m_global(global)
    {
        eventLog << QStringLiteral("create ") + m_name;
    }
    ~Probe() override
    {
        // The global must already be cleared when its object is freed.
        eventLog << QStringLiteral("free ") + m_name + (*m_global ? QStringLiteral(" (global still set)") : QString());
    }
    QString m_name;
    Probe** m_global;
};

Probe* A = nullptr;
Probe* B = nullptr;
Probe* C = nullptr;

velka::SharedObject entry(const char* name, Probe*& global)
{
    const QString n = QString::fromLatin1(name);
    return velka::sharedObject<Probe>(n, global, [n, &global] { return std::make_unique<Probe>(n, &global); });
}

TEST(SharedObjects, CreatedAndReleasedInListOrder)
{
    eventLog.clear();
    const std::vector<velka::SharedObject> objects = {entry("A", A), entry("B", B), entry("C", C)};
    auto& app = velka::Application::instance();
    const std::size_t ownedBefore = app.ownedCount();

    velka::createSharedObjects(objects);
    EXPECT_EQ(eventLog, (QStringList{"create A", "create B", "create C"}));
    for (Probe* p : {A, B, C}) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(app.owns(p));
    }

    velka::releaseSharedObjects(objects);
    EXPECT_EQ(eventLog, (QStringList{"create A", "create B", "create C", "free A", "free B", "free C"}));
    EXPECT_EQ(A, nullptr);
    EXPECT_EQ(B, nullptr);
    EXPECT_EQ(C, nullptr);
    EXPECT_EQ(app.ownedCount(), ownedBefore);

    // Releasing again frees nothing (an absent object is no error).
    velka::releaseSharedObjects(objects);
    EXPECT_EQ(eventLog.size(), 6);
}

// The library's own list names its objects in the order the library creates them.
TEST(SharedObjects, LibraryListFollowsTheCreationOrder)
{
    const QStringList order{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
                            "F_Erro", "DataModule_Library"};
    QStringList names;
    for (const auto& object : velka::librarySharedObjects())
        names << object.name;
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QStringLiteral("DataModule_Library"));
    qsizetype last = -1;
    for (const QString& name : names) {
        const qsizetype at = order.indexOf(name);
        ASSERT_GE(at, 0) << name.toStdString() << " is not a shared object of the library";
        EXPECT_GT(at, last) << name.toStdString() << " is out of order";
        last = at;
    }
}

} // namespace

namespace {

// Only the low byte of EDX carries the report export's modal flag.
TEST(PluginAbi, ModalFlagIsTheLowByte)
{
    const struct {
        std::intptr_t edx;
        bool modal;
    } cases[] = {{0, false}, {1, true}, {0xFF, true}, {0x100, false}, {0x7FFFFF00, false}, {-256, false},
                 {0x101, true}, {-1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(velka::abi::modalFlag(c.edx), c.modal) << std::hex << c.edx;
}

} // namespace
