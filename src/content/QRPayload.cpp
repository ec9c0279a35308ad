#include "content/QRPayload.h"

#include <QHashFunctions>

namespace velmora {

std::size_t qHash(const QRPayload &p, std::size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(p.kind), p.link.url, p.text.body, p.wifi.ssid,
                      p.wifi.password, static_cast<int>(p.wifi.security), p.wifi.isHidden,
                      p.contact.firstName, p.contact.lastName, p.contact.organization,
                      p.contact.jobTitle, p.contact.phone, p.contact.email, p.contact.website,
                      p.contact.address, p.contact.note, p.email.address, p.email.subject,
                      p.email.body, p.sms.number, p.sms.message, p.phone.number,
                      p.location.latitude, p.location.longitude, p.location.label);
}

} // namespace velmora
