// What the window layer says when it is asked for the application before there is one.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Forms.h"

TEST(Application, BeforeTheApplicationExistsIsAClearError) {
  EXPECT_THROW(Application(), std::logic_error);
}
