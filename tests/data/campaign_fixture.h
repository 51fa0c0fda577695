#pragma once
// Campaign files for tests, made with the campaign-file writer from real mission records.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/campaign_file.h"
#include "engine/base/file_io.h"

namespace kl::test {

class CampaignBuilder {
public:
    CampaignBuilder() = default;
    CampaignBuilder(const CampaignBuilder&) = delete;
    CampaignBuilder& operator=(const CampaignBuilder&) = delete;
    // Worlds go before the missions they count themselves in.
    ~CampaignBuilder() {
        while (!records_.empty()) records_.pop_back();
    }

    Company& Campaign(const char* name, int32_t level = 0, int32_t race = kRaceRovivadi) {
        auto c = std::make_unique<Company>();
        c->name = name;
        c->level = level;
        c->race = race;
        c->description = (std::string("About ") + name).c_str();
        c->author.name = "Author";
        Company& ref = *c;
        records_.push_back(std::move(c));
        EXPECT_TRUE(writer_.AddCampaign(ref));
        return ref;
    }
    // A mission of the campaign added last, or a single mission.
    Mission& AddMission(const char* name, bool single = false) {
        auto m = std::make_unique<Mission>();
        m->name = name;
        m->description = (std::string("Mission ") + name).c_str();
        m->tasks = "Win";
        Mission& ref = *m;
        records_.push_back(std::move(m));
        EXPECT_TRUE(single ? writer_.AddSingleMission(ref) : writer_.AddMission(ref));
        last_ = &ref;
        return ref;
    }
    // A map of the mission added last, with one start point for each of the first players.
    World& AddWorld(int32_t rows, int32_t columns, int players_with_start_points = 0) {
        auto w = std::make_unique<World>(last_);
        w->name = last_->name;
        w->rows = rows;
        w->columns = columns;
        for (int i = 0; i < players_with_start_points; ++i) w->startPoints[i] = 1;
        World& ref = *w;
        records_.push_back(std::move(w));
        EXPECT_TRUE(writer_.AddWorld(ref));
        return ref;
    }
    std::vector<uint8_t> Bytes() {
        kl::ByteWriter out;
        EXPECT_TRUE(writer_.Write(out));
        return out.bytes();
    }
    void WriteTo(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::vector<uint8_t> bytes = Bytes();
        ASSERT_TRUE(kl::WriteFileReplacing(path, bytes.data(), bytes.size()));
    }

private:
    std::vector<std::unique_ptr<CMW>> records_;
    CampaignFileWriter writer_;
    Mission* last_ = nullptr;
};

}  // namespace kl::test
