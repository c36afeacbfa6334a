// The control groups of a process and the folders that show them.
#include "core/control_groups.h"

#include <algorithm>

namespace tumbril::core {

namespace {

// The blank-separated fields of one line.
std::vector<std::string_view> fields_of(std::string_view line) {
    // The fields are views into the caller's text and stay valid only as long as that text does.
    std::vector<std::string_view> fields;
    // Runs of blanks are skipped, so no field is ever empty: "a  b" gives "a" and "b". At the last
    // field find returns npos, which min turns into the line's length.
    for (size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string_view::npos;) {
        const size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// Each line of `text`, without its line feed.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
    // An empty line in the middle is visited, but a final line feed adds no extra line: "a\n\nb\n"
    // gives "a", "" and "b".
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        visit(text.substr(at, end - at));
        at = end + 1;
    }
}

// Whether a mountinfo line mounts the hierarchy of `group`.
bool mounts_hierarchy(const std::vector<std::string_view>& fields, const ControlGroup& group,
                      std::string_view controller) {
    // "<id> <parent> <dev> <root> <mount point> <options> [optional...] - <type> <source> <super>"
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    // The number of optional fields varies, so the separator is searched for from index 6. With
    // one optional field it is at 7, the type at 8 and the super options at 10. A line without a
    // separator, or cut short after it, fails here.
    if (dash + 3 >= fields.size()) return false;
    const std::string_view type = fields[dash + 1], super_options = fields[dash + 3];
    // An empty controller list marks the v2 hierarchy. A v1 mount must also name the controller in
    // its super options, which tells it from the mounts of other v1 hierarchies.
    if (group.controllers.empty()) return type == "cgroup2";
    return type == "cgroup" && names_controller(group.controllers, controller) &&
           names_controller(super_options, controller);
}

// `path`, then each path above it, ending with "/" ("/a/b", "/a", "/").
std::vector<std::string> path_and_parents(std::string path) {
    std::vector<std::string> paths;
    for (;;) {
        if (path.empty() || path == "/") {
            paths.push_back("/");
            return paths;
        }
        paths.push_back(path);
        const size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

}  // namespace

std::vector<ControlGroup> parse_control_groups(std::string_view text) {
    std::vector<ControlGroup> groups;
    for_each_line(text, [&](std::string_view line) {
        const size_t first = line.find(':');
        // Only the first two colons split the line, so a path may contain more:
        // "4:cpu,memory:/a:b" gives "cpu,memory" and "/a:b". Lines with fewer than two are
        // dropped.
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) return;
        groups.push_back({std::string(line.substr(first + 1, second - first - 1)),
                          std::string(line.substr(second + 1))});
    });
    return groups;
}

// Compares whole names, so "cpu" is not found in "cpuacct,memory".
bool names_controller(std::string_view controllers, std::string_view controller) {
    for (size_t start = 0;;) {
        const size_t comma = controllers.find(',', start);
        // For the last name comma is npos, and substr cuts the oversized length at the end of the
        // list.
        if (controllers.substr(start, comma - start) == controller) return true;
        if (comma == std::string_view::npos) return false;
        start = comma + 1;
    }
}

std::vector<std::string> group_folders(const ControlGroup& group, std::string_view mounts,
                                       std::string_view controller) {
    std::vector<std::string> folders;
    for_each_line(mounts, [&](std::string_view line) {
        // The first mount that yields folders wins; the remaining lines are still visited but
        // ignored.
        if (!folders.empty()) return;
        const std::vector<std::string_view> fields = fields_of(line);
        if (fields.size() < 5 || !mounts_hierarchy(fields, group, controller)) return;
        // A mount of a group inside the hierarchy (a container's own group) shows that group
        // and the groups below it only.
        std::string_view root = fields[3];
        // As an empty prefix, the root matches every path and leaves the leading slash in the
        // remainder.
        if (root == "/") root = "";
        const std::string_view path = group.path;
        // The prefix must end at a slash or at the end of the path, so root "/a" covers "/a/b" but
        // not "/ab". With mount point "/m", "/a/b" then gives "/m/b" and "/m".
        if (!path.starts_with(root) || (path.size() > root.size() && path[root.size()] != '/'))
            return;
        const std::string mount_point(fields[4]);
        for (const std::string& relative : path_and_parents(std::string(path.substr(root.size()))))
            folders.push_back(relative == "/" ? mount_point : mount_point + relative);
    });
    // Empty when no mount shows the group, so callers that loop over the folders do nothing.
    return folders;
}

}  // namespace tumbril::core
