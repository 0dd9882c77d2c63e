#include "shell/serverlist.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using fv::shell::ServerList;

TEST(ServerList, ButtonsFollowTheListState)
{
    QTemporaryDir dir;
    // The Config folder does not exist yet, so the save below also has to create it.
    ServerList list(dir.filePath("Config/CNN.KTR"));
    EXPECT_TRUE(list.canAdd() && list.canRemove() && !list.canSave());
    list.add();
    EXPECT_EQ(list.state(), ServerList::State::Editing);
    EXPECT_TRUE(!list.canAdd() && !list.canRemove() && list.canSave());
    list.add(); // ignored while editing
    EXPECT_EQ(list.rowCount(), 1);
    ASSERT_TRUE(list.save());
    EXPECT_EQ(list.state(), ServerList::State::Browsing);
    list.setCurrentField(ServerList::Descricao, "Matriz");
    EXPECT_EQ(list.state(), ServerList::State::Editing);
}

TEST(ServerList, SavesSortedByDescriptionAsADataPacket)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Config/CNN.KTR");
    ServerList list(file);
    for (const auto &[description, host, port] : {std::tuple{"Zona Sul", "10.0.0.2", "8081"},
                                                  std::tuple{"Matriz", "servidor.vesmarino", ""}}) {
        list.add();
        list.setCurrentField(ServerList::Descricao, description);
        list.setCurrentField(ServerList::IpNome, host);
        list.setCurrentField(ServerList::Porta, port);
        ASSERT_TRUE(list.save());
    }
    EXPECT_EQ(list.data(list.index(0, ServerList::Descricao)).toString(), "Matriz");
    EXPECT_EQ(list.currentPort(), ""); // the row just saved stays current

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QDomDocument packet;
    ASSERT_TRUE(packet.setContent(&saved));
    EXPECT_EQ(packet.documentElement().tagName(), "DATAPACKET");
    const QDomNodeList rows = packet.elementsByTagName("ROW");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toElement().attribute("Descricao"), "Matriz");
    EXPECT_EQ(rows.at(1).toElement().attribute("IP_Nome"), "10.0.0.2");
    EXPECT_EQ(rows.at(1).toElement().attribute("Porta"), "8081");
    EXPECT_EQ(packet.elementsByTagName("FIELD").size(), 4);
    saved.close(); // Windows replaces no file that is open

    list.setCurrentRow(1);
    EXPECT_EQ(list.currentPort(), "8081");
    ASSERT_TRUE(list.remove());
    EXPECT_EQ(list.rowCount(), 1);
    QDomDocument again;
    QFile reread(file);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    ASSERT_TRUE(again.setContent(&reread));
    EXPECT_EQ(again.elementsByTagName("ROW").size(), 1);
}

TEST(ServerList, UnwritableFileIsReported)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("Config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    ServerList list(dir.filePath("Config/CNN.KTR"));
    list.add();
    const fv::Result<void> saved = list.save();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().contains("CNN.KTR"));
}
