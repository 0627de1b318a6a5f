// The staged component accessor of the configuration service (IConfigService::
// openComponent): an import's removes, enters and writes go into copies of the
// touched sections, kept apart from the stored configuration until the service
// commits them, when every touched section replaces the stored one in one step.
// Also the export of configurations into a data writer (IConfigService::
// exportConfiguration), which walks the same tree. Both work under the tree's lock.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "com/config_tree.hpp"
#include "kest/platform/IConfig.hpp"
#include "kest/platform/IDataWriter.hpp"

namespace zr::com::config {

class StagedAccessor final : public kest::IComponentConfigAccessor {
 public:
  explicit StagedAccessor(const char* configuration) : name_(configuration) {}

  int32_t removeSection(const char* name) override;
  int32_t enter(const char* name) override;
  int32_t leave() override;
  int32_t writeBool(const char* name, uint32_t typeCode, bool value) override;
  int32_t writeInt(const char* name, uint32_t typeCode, int32_t value) override;
  int32_t writeUint(const char* name, uint32_t typeCode, uint32_t value) override;
  int32_t writeText(const char* name, uint32_t typeCode, const char* value) override;

  // Stores the staged sections (creating the configuration untyped when a section is
  // written into a missing one); returns the names of the sections written.
  std::vector<std::string> commit();
  const std::string& configuration() const { return name_; }

 private:
  struct Staged {
    NodePtr node;  // the section's new content; null: removed (or not yet entered)
    bool removed = false;
  };
  Staged& staged(const std::string& section);
  int32_t write(const char* name, uint32_t type, const char* text);

  std::string name_;
  std::map<std::string, Staged> sections_;
  std::vector<std::string> order_;  // sections in the order first touched
  std::vector<NodePtr> path_;       // section, then groups
};

// Configuration `name` (null: every configuration, in creation order) into the writer
// in the export form of IConfigService.hpp; a missing configuration writes nothing.
void exportConfigurations(const char* name, kest::IDataWriter& writer);

}  // namespace zr::com::config
