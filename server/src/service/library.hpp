// The caller's library: saved dive plans, saved tanks, and the folders
// each kind is sorted into. Every record belongs to one user and is only
// ever seen by that user.
#pragma once

#include "service/context.hpp"

namespace halvora::service {

class Library {
public:
  explicit Library(Context& ctx) : ctx_(ctx) {}

  // folders of plans or of tanks
  Json list_folders(const Caller& caller, store::q::FolderKind kind);
  Json create_folder(const Caller& caller, store::q::FolderKind kind, const Json& body);
  Json rename_folder(const Caller& caller, store::q::FolderKind kind, store::Id id, const Json& body);
  void delete_folder(const Caller& caller, store::q::FolderKind kind, store::Id id);

  // saved tanks
  Json list_tanks(const Caller& caller);
  Json get_tank(const Caller& caller, store::Id id);
  Json create_tank(const Caller& caller, const Json& body);
  Json update_tank(const Caller& caller, store::Id id, const Json& body);
  void delete_tank(const Caller& caller, store::Id id);

  // dive plans
  Json list_plans(const Caller& caller);
  Json get_plan(const Caller& caller, store::Id id);
  Json create_plan(const Caller& caller, const Json& body);
  Json update_plan(const Caller& caller, store::Id id, const Json& body);
  void delete_plan(const Caller& caller, store::Id id);

private:
  Context& ctx_;
};

}  // namespace halvora::service
