/*
 * Works out which key writes turn one state of a data source into another, and what the file
 * should hold afterwards. keysOf gives the stored form, changesBetween compares two such lists,
 * and withChanges replays the result on a copy of the profile. firstDifference can then compare
 * that expected profile with another one.
 */
#include "odbcadmin/profile.h"

#include "odbcadmin/validation.h"

namespace OdbcAdmin {

namespace {

qsizetype find(const Attributes &keys, const QByteArray &key)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void apply(Attributes &keys, const Change &change)
{
    const qsizetype at = find(keys, change.key);
    // Deleting a key that is not there does nothing.
    if (!change.value) {
        if (at >= 0)
            keys.removeAt(at);
    } else if (at >= 0) {
        keys[at] = {change.key, *change.value};
    } else {
        keys.append({change.key, *change.value});
    }
}

} // namespace

Attributes keysOf(const DataSource &source)
{
    Attributes keys{{"Driver", source.driver.trimmed()}};
    // A blank description adds no key, so clearing one shows up in changesBetween as a deletion.
    if (!source.description.trimmed().isEmpty())
        keys.append({"Description", source.description.trimmed()});
    for (const auto &[key, value] : source.attributes)
        keys.append({key.trimmed(), value.trimmed()});
    return keys;
}

Changes changesBetween(const Attributes &from, const Attributes &to)
{
    Changes changes;
    for (const auto &[key, value] : from) {
        if (find(to, key) < 0)
            changes.append({key, std::nullopt});
    }
    for (const auto &[key, value] : to) {
        const qsizetype at = find(from, key);
        // find ignores case but this test does not: "server" becoming "Server" is one write and no
        // deletion. A change of order alone yields nothing.
        if (at < 0 || from[at].first != key || from[at].second != value)
            changes.append({key, value});
    }
    return changes;
}

Profile withChanges(Profile profile, const QByteArray &section, const Changes &changes)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < profile.size() && at < 0; ++i) {
        if (profile[i].name.compare(section, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (at < 0) {
        // Marked as read, because firstDifference skips the keys of sections that are not.
        profile.append({section, {}, true});
        at = profile.size() - 1;
    }
    for (const Change &change : changes)
        apply(profile[at].keys, change);
    return profile;
}

qsizetype sizeOf(const Section &section)
{
    qsizetype size = section.name.size() + 4; // "[name]\n", and the blank line after
    // The 2 is "=" and the line end. Section "Nova" with Driver=X takes 4 + 4, then 6 + 1 + 2: 17
    // bytes.
    for (const auto &[key, value] : section.keys)
        size += key.size() + value.size() + 2;
    return size;
}

QString firstDifference(const Profile &expected, const Profile &actual)
{
    for (qsizetype i = 0; i < qMax(expected.size(), actual.size()); ++i) {
        // The lists can differ in length, so the name comes from whichever still has an entry
        // here.
        const Section &either = i < expected.size() ? expected[i] : actual[i];
        if (i >= expected.size() || i >= actual.size() || expected[i].name != actual[i].name)
            return QStringLiteral("the data source ") + quoted(either.name);
        if (!expected[i].read || !actual[i].read)
            continue;
        const Attributes &want = expected[i].keys;
        const Attributes &got = actual[i].keys;
        for (qsizetype k = 0; k < qMax(want.size(), got.size()); ++k) {
            if (k >= want.size() || k >= got.size() || want[k] != got[k])
                return quoted(k < want.size() ? want[k].first : got[k].first)
                    + QStringLiteral(" in ") + quoted(either.name);
        }
    }
    return {};
}

} // namespace OdbcAdmin
