// What the runner tells a user at the default verbosity about the motion family while it
// runs (watch.cpp): a library loaded under a name that differs only by case from one a
// module looks for, the NC manager started without the motion library while one is
// loaded, each new axis error with its text, and an axis that can only wait (its INIT
// parameter module missing, a speed limit of 0, no NC manager, its interface not
// configured).
#pragma once
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zrsim {

struct Config;

// An axis of the deployment table in the module store (the XML data module that holds
// "<NcDeployment>"), as the NC manager will read it.
struct DeployedAxis {
  std::string name, if_name, if_type, init_module;
};
std::vector<DeployedAxis> deployedAxes();

class MotionWatch {
 public:
  MotionWatch(const Config& config, std::ostream& out) : c_(config), out_(out) {}
  // Once the boot has run: the NC manager's binding of the motion library.
  void booted();
  // After each cycle: new missed names, new axis errors, axes that wait.
  void cycle();

 private:
  void names();
  void deployment();
  void axes();
  void noManager();
  void once(const std::string& key, const std::string& line);

  const Config& c_;
  std::ostream& out_;
  uint32_t missed_seen_ = 0;
  uintptr_t list_ = 0;                    // the NC list the positions below belong to
  std::map<std::string, uint16_t> fifo_;  // axis name -> error FIFO position read up to
  std::set<std::string> said_;            // lines said once
  std::set<std::string> no_init_;         // axes whose INIT parameter module is missing
};

// The text of error `number` (information `info`, ParID `par_id`) as the NC manager's
// formatter gives it, its lines joined by "; "; empty without an NC manager.
std::string motionErrorText(uint16_t number, uint32_t info, uint16_t par_id);

}  // namespace zrsim
