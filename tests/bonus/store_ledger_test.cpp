// The test store's ledger file: transactions survive a restart, an unreadable file is kept aside
// (a purchase it records may still be owed), a symbolic link is never written through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/purchase.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using pellavo::LocalPurchaseService;
using pellavo::Product;

// Runs LocalPurchaseService over a real file in a temporary directory and checks what a second
// instance reads back. Destroying one instance and building another on the same path stands in for
// a restart, so the inner scopes matter: the first service must be gone before the next one opens
// the file. The second test gives the service a file it cannot parse, then a symbolic link, and
// checks the files on disk afterwards.
const std::vector<Product> kProducts{{"p1", "$1"}, {"p2", "$2"}};

TEST(StoreLedger, TransactionsComeBackAndAnUnansweredSheetReadsAsFailed) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-ledger");
    const std::string file = (dir / "store.json").string();
    {
        LocalPurchaseService s(true, kProducts, file);
        s.purchase("p1");
        // purchase() opens a sheet and answer() or defer() closes it, so the calls go in pairs.
        // Here T1 completes, T2 is deferred and T3 is left without an answer.
        s.answer(true);
        s.purchase("p2");
        s.defer();
        s.purchase("p1");  // still open when the game stops
    }
    LocalPurchaseService s(true, kProducts, file);
    ASSERT_EQ(s.ledger().size(), 3u);
    EXPECT_EQ(s.ledger()[0].state, "complete");
    EXPECT_EQ(s.ledger()[1].state, "deferred");
    EXPECT_EQ(s.ledger()[2].state, "failed");
    EXPECT_EQ(s.unfinished().size(), 1u);
    // T2 is the one deferred entry. Delivering it makes it wait for finish() beside T1, so
    // unfinished() grows from 1 to 2.
    EXPECT_EQ(s.deliver_deferred(), 1);
    EXPECT_EQ(s.unfinished().size(), 2u);
    EXPECT_TRUE(s.finish("T1"));
    EXPECT_FALSE(s.finish("T1")) << "finished once";
    EXPECT_FALSE(s.finish("T3")) << "a failed one has nothing to finish";
    s.purchase("p2");
    s.answer(true);
    EXPECT_EQ(s.ledger().back().id, "T4") << "ids go on where the file left off";
    fs::remove_all(dir);
}

TEST(StoreLedger, AnUnreadableFileIsKeptAsideAndALinkIsLeftAlone) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-ledger-bad");
    const fs::path file = dir / "store.json";
    // The JSON stops in the middle of an object, so it cannot be parsed although it names a
    // transaction.
    std::ofstream(file) << "{\"transactions\":[{\"transaction\":\"T1\"";
    {
        LocalPurchaseService s(true, kProducts, file.string());
        EXPECT_TRUE(s.ledger().empty());
        EXPECT_TRUE(fs::exists(dir / "store.json.broken-1"));
        s.purchase("p1");
        s.answer(true);
    }
    EXPECT_TRUE(fs::exists(file));

    const fs::path target = dir / "elsewhere.json";
    std::ofstream(target) << "keep";
    // create_symlink fails if the path exists, so the ledger written above has to go first.
    fs::remove(file);
    fs::create_symlink(target, file);
    {
        LocalPurchaseService s(true, kProducts, file.string());
        s.purchase("p1");
        s.answer(true);
        EXPECT_EQ(s.ledger().size(), 1u) << "kept in memory";
    }
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep");
    EXPECT_TRUE(fs::is_symlink(file));
    fs::remove_all(dir);
}

}  // namespace
