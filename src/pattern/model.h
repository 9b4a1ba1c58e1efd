// The model of the console program: every table that lives for the whole
// run, in one owner, ready as constructed.
#pragma once

#include <variant>

#include "core/notes.h"
#include "params/base_name.h"
#include "params/parameter_table.h"
#include "pattern/rtpattern.h"
#include "pattern/tables.h"
#include "rays/aperture.h"

namespace pattern {

struct Model {
  params::ParameterTable params;
  params::BaseName base;
  rays::FeedTable feeds;
  Tables tables;
  Workspace workspace;
};

// Evaluates the model's parameters with its feed table into its tables
// (RTPATTERN): the parameter table is settled first and, on success,
// replaced by the evaluated table.
std::variant<Evaluation, core::Refusal> evaluate(Model& m);

}  // namespace pattern
