// The runner's simulated drives (see drives.hpp): their tables read and checked, the
// loaded device-controller library made each one's behaviour, and their boot loader and
// operating system put in front of their nodes.
#include "drives.hpp"
#include <sstream>
#include "Orv10hxr.h"
#include "zr/loader.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_hwinfo.h"
#include "zr/sim/loader.h"

namespace zrsim {

namespace {

// Turns [[simulated_drive]] tables into checked SimDriveSpec records and puts those drives on
// their nodes. Parsing needs the networks already read, because a drive takes its bus and cycle
// from the network it names. Two installers then share the list by the drive field: a record with
// an empty one gets just its boot loader, a filled one has to wait until the libraries are loaded.
// The parser fills the field in each record it accepts, so those take the second way.
constexpr const char* kHxrModule = "orv10hxr";

// Starts from the platform's defaults and replaces just the ID and the two versions, so the other
// settings stay as the platform gives them. The narrowing casts lose nothing for parsed drives,
// whose ID is at most 255 and versions at most 65535.
bool bootLoaderOn(const SimDriveSpec& d, std::string& error) {
  ZR_DRIVE_BOOT_CFG b{};
  zr_drive_boot_defaults(&b);
  b.drive_id = static_cast<USINT>(d.drive_id);
  b.os_version = static_cast<UINT>(d.os_version);
  b.bsl_version = static_cast<UINT>(d.bsl_version);
  if (zr_drive_boot_on(static_cast<USINT>(d.bus), static_cast<USINT>(d.node), &b) == 0) return true;
  error = "simulated drive " + d.interface + " node " + std::to_string(d.node) + ": no boot loader";
  return false;
}

// Keeps references to the source name and the error text, so both must outlive the parser. Every
// fail returns false, which lets a check report and leave in one statement.
class DriveParser {
 public:
  DriveParser(const std::string& source, std::string& error) : source_(source), error_(error) {}

  bool fail(const toml::node& n, const std::string& what) { return fail(n.source(), what); }
  bool fail(const toml::source_region& r, const std::string& what) {
    std::ostringstream s;
    s << source_ << ":" << r.begin.line << ":" << r.begin.column << ": " << what;
    error_ = s.str();
    return false;
  }
  // The is_integer test is needed beside value, which would also convert a float such as 4.0. The
  // range is checked in 64 bits before narrowing, so 4294967297 is refused and does not wrap to 1.
  // On failure out stays untouched.
  bool whole(const toml::node& n, const char* key, int64_t lo, int64_t hi, uint32_t& out) {
    auto v = n.value<int64_t>();
    if (!n.is_integer() || !v || *v < lo || *v > hi)
      return fail(n, std::string("\"") + key + "\" must be a whole number of " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    out = static_cast<uint32_t>(*v);
    return true;
  }

  bool drive(const toml::node& n, const std::vector<DriveNetworkSpec>& nets, const std::vector<SimDriveSpec>& before,
             SimDriveSpec& out) {
    const std::string what = "[[simulated_drive]]";
    const toml::table* t = n.as_table();
    if (t == nullptr) return fail(n, what + " must be a table");
    // Runs before the keys are read, so a misspelt optional key is reported at its place and does
    // not silently leave the default in force.
    for (auto&& [key, value] : *t) {
      const std::string k(key.str());
      if (k != "interface" && k != "node" && k != "drive_id" && k != "os_version" && k != "bsl_version" &&
          k != "drive")
        return fail(key.source(), "unknown key \"" + k + "\" in " + what);
    }
    const toml::node* itf = t->get("interface");
    const toml::node* node = t->get("node");
    if (itf == nullptr || node == nullptr) return fail(n, what + " needs interface and node");
    if (!itf->is_string()) return fail(*itf, "\"interface\" must be a text");
    out.interface = *itf->value<std::string>();
    const DriveNetworkSpec* net = nullptr;
    for (const DriveNetworkSpec& d : nets)
      if (d.name == out.interface) net = &d;
    if (net == nullptr) return fail(*itf, "interface \"" + out.interface + "\" is no [[drive_network]]");
    uint32_t k = 0;
    if (!whole(*node, "node", 1, 239, k)) return false;
    bool known = false;
    for (unsigned x : net->nodes) known = known || x == k;
    if (!known) return fail(*node, "node " + std::to_string(k) + " is not a node of " + out.interface);
    // Interface and node together identify a drive: node 1 may appear on both IF1 and IF2, but not
    // twice on IF1.
    for (const SimDriveSpec& o : before)
      if (o.interface == out.interface && o.node == k)
        return fail(n, what + " " + out.interface + " node " + std::to_string(k) + " is given twice");
    out.bus = net->bus;
    out.node = k;
    out.cycle_us = net->cycle_us;
    // An absent key leaves the default from SimDriveSpec, for example drive_id 4.
    if (auto* p = t->get("drive_id"); p && !whole(*p, "drive_id", 0, 255, out.drive_id)) return false;
    if (auto* p = t->get("os_version"); p && !whole(*p, "os_version", 0, 65535, out.os_version)) return false;
    if (auto* p = t->get("bsl_version"); p && !whole(*p, "bsl_version", 0, 65535, out.bsl_version)) return false;
    out.drive = kHxrModule;
    if (auto* p = t->get("drive")) {
      if (!p->is_string() || *p->value<std::string>() != kHxrModule)
        return fail(*p, "\"drive\" must be \"" + std::string(kHxrModule) + "\"");
      out.drive = kHxrModule;
    }
    return true;
  }

 private:
  const std::string& source_;
  std::string& error_;
};

}  // namespace

bool parseSimulatedDrives(const toml::node& n, const std::string& source, const std::vector<DriveNetworkSpec>& networks,
                          std::vector<SimDriveSpec>& out, std::string& error) {
  DriveParser p(source, error);
  const toml::array* a = n.as_array();
  if (a == nullptr) return p.fail(n, "simulated drives are given as [[simulated_drive]] tables");
  for (const toml::node& e : *a) {
    SimDriveSpec d;
    if (!p.drive(e, networks, out, d)) return false;
    // Added only after it passed, so the next table's duplicate check compares against accepted
    // drives; after a failure out still holds the earlier ones.
    out.push_back(d);
  }
  return true;
}

bool installSimulatedDrives(const std::vector<SimDriveSpec>& drives, std::string& error) {
  for (const SimDriveSpec& d : drives) {
    if (!d.drive.empty()) continue;
    if (!bootLoaderOn(d, error)) return false;
  }
  return true;
}

// What the firmware of a drive run by the library tells of itself beyond the library: its
// order text and the motor of its channel. The EPROM reads (10240 to 10312: the product
// type, codes and serial number) and the power stages and slots (1162, 1170) reach the
// library, which answers them from its own EPROM.
void identifyLibraryDrive(USINT bus, USINT node) {
  zr_drive_hw_order(bus, node, 0, "ORV10HXR.SIM");
  zr_drive_hw_motor(bus, node, 0, "SIM00000000001", "ORV-SIM-MOTOR");
}

bool installLibraryDrives(const std::vector<SimDriveSpec>& drives, std::string& error) {
  for (const SimDriveSpec& d : drives) {
    if (d.drive.empty()) continue;
    const std::string which = d.interface + " node " + std::to_string(d.node);
    auto add = reinterpret_cast<HxrNetDriveAddFn>(zr_module_symbol(zr_module_find(kHxrModule), HXR_NET_DRIVE_ADD));
    // The comma expression stores the message first and then yields false as the result.
    if (!add) return error = "simulated drive " + which + ": the library " + kHxrModule + " is not loaded", false;
    HxrNetBehaviour b{};
    // The order matters: add fills b, and only if it returns 0 is b handed on as the node's
    // behaviour. The cast relies on HxrNetBehaviour and ZR_DRIVE_BEHAVIOUR having the same layout,
    // so a change to one must be matched in the other.
    if (add(static_cast<uint8_t>(d.bus), d.cycle_us, static_cast<uint8_t>(d.node), 1, nullptr, 0, &b) != 0 ||
        zr_drive_set_behaviour(static_cast<USINT>(d.bus), static_cast<USINT>(d.node),
                               reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&b)) != 0)
      return error = "simulated drive " + which + ": " + kHxrModule + " does not take the drive", false;
    if (!bootLoaderOn(d, error)) return false;
    identifyLibraryDrive(static_cast<USINT>(d.bus), static_cast<USINT>(d.node));
  }
  return true;
}

}  // namespace zrsim
