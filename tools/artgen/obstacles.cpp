#include "common.hpp"
namespace art {
void add_obstacle_jobs(std::vector<Job>&) {}
}
