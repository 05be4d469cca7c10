#include "common.hpp"
namespace art {
void add_ui_jobs(std::vector<Job>&) {}
}
