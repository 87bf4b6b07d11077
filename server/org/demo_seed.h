#pragma once

#include <string>
#include <vector>

#include "core/org/demo_org.h"

#include "core/common/date_time_offset.h"
#include "server/org/org_store.h"

namespace tommerly::server {

// The demo organisation (core::DemoOrg::Seed: its firms, accounts, projects, memberships and show house),
// with the app package in `packageDir` (model.glb, elements.json, tilvalg.json) as the published version
// "v1" of the project whose model the package carries, written into a store that holds no firm yet.
struct DemoSeed {
    // False, changing nothing, when the store already holds an organisation. Throws StoreError, also when
    // a package file cannot be read.
    static bool Into(OrgStore& store, const std::string& packageDir, const core::DateTimeOffset& now);

  private:
    static void Write(OrgStore& store, const core::DemoOrg& demo, const std::vector<PackageFile>& files,
                      const core::DateTimeOffset& now);
};

}  // namespace tommerly::server
