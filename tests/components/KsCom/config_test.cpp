#include "kscom_fixture.hpp"
