// The port definitions: defaults, the XML they read and write, and the four sets written whole or not at all.
#include "common/PortDefine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FailingAlloc.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "tests/support/XmlSame.h"

namespace {

using xmltest::Child;
using xmltest::Parse;
using xmltest::SameXml;

// Sorts what GetAll hands out, so a comparison with a literal list holds whatever order the set
// keeps its values in.
std::vector<int32_t> Ports(const CIntManager& set) {
  std::vector<int32_t> list;
  set.GetAll(list);
  std::sort(list.begin(), list.end());
  return list;
}

// Each empty set still writes its own child, holding a CIntManager whose V is empty. ToXml
// therefore gives four children before anything was read or added.
TEST(PortDefine, FreshObjectWritesTheDefaults) {
  CPortDefine ports;
  const auto expected = Parse(
      u"<CPortDefine m_nFtpProxyPort=\"2100\" m_nHttpProxyPort=\"8080\" m_nPop3ProxyPort=\"1100\" "
      u"m_nSmtpProxyPort=\"2500\" ip=\"0.0.0.0\">"
      u"<BTTCP><CIntManager V=\"\"/></BTTCP><BTUDP><CIntManager V=\"\"/></BTUDP>"
      u"<ED><CIntManager V=\"\"/></ED><GT><CIntManager V=\"\"/></GT></CPortDefine>");
  EXPECT_TRUE(SameXml(expected.get(), ports.ToXml().get()));
}

TEST(PortDefine, ParsesFixtureAndWritesItBack) {
  const auto fixture = Parse(
      u"<CPortDefine m_nFtpProxyPort=\"21\" m_nHttpProxyPort=\"3128\" m_nPop3ProxyPort=\"110\" "
      u"m_nSmtpProxyPort=\"25\" ip=\"10.0.0.254\">"
      u"<BTTCP><CIntManager V=\"6881\"/></BTTCP><BTUDP><CIntManager V=\"4672\"/></BTUDP>"
      u"<ED><CIntManager V=\"4662\"/></ED><GT><CIntManager V=\"5222\"/></GT></CPortDefine>");
  CPortDefine ports;
  ASSERT_TRUE(ports.FromXml(fixture.get()));
  EXPECT_EQ(ports.m_nFtpProxyPort, 21);
  EXPECT_EQ(ports.m_nHttpProxyPort, 3128);
  EXPECT_EQ(ports.m_nPop3ProxyPort, 110);
  EXPECT_EQ(ports.m_nSmtpProxyPort, 25);
  // ParseIp returns an optional. It may be dereferenced here because the literal is a valid
  // address, and m_ip holds the same 32-bit form that ParseIp gives.
  EXPECT_EQ(ports.m_ip, *ParseIp("10.0.0.254"));
  EXPECT_EQ(Ports(ports.m_BTTCP), std::vector<int32_t>{6881});
  EXPECT_EQ(Ports(ports.m_BTUDP), std::vector<int32_t>{4672});
  EXPECT_EQ(Ports(ports.m_ED), std::vector<int32_t>{4662});
  EXPECT_EQ(Ports(ports.m_GT), std::vector<int32_t>{5222});
  EXPECT_TRUE(SameXml(fixture.get(), ports.ToXml().get()));
}

// GT and ED get a port before the read, so finding them empty afterwards proves that FromXml
// cleared them. The lower-case cportdefine and bttcp show that tag names match in any case.
TEST(PortDefine, ReaderEdgeCases) {
  CPortDefine ports;
  ports.m_GT.Add(5222);
  ports.m_ED.Add(1);
  ASSERT_TRUE(ports.FromXml(Parse(u"<cportdefine m_nFtpProxyPort=\"21\" ip=\"not an address\">"
                                  u"<bttcp><CIntManager V=\"1/2\"/><CIntManager V=\"3\"/></bttcp>"
                                  u"<BTUDP/>"
                                  u"<ED><CIntSectManager V=\"1/2\"/></ED>"
                                  u"<Unknown><CIntManager V=\"9\"/></Unknown>"
                                  u"</cportdefine>")
                                .get()));
  EXPECT_EQ(ports.m_nHttpProxyPort, 0);  // missing: 0, not the default 8080
  EXPECT_EQ(ports.m_ip, 0xFFFFFFFFu);    // what the dotted-quad conversion gives for text that is no address
  EXPECT_EQ(Ports(ports.m_BTTCP), (std::vector<int32_t>{1, 2}));  // only the first child
  EXPECT_TRUE(Ports(ports.m_BTUDP).empty());
  // The ED child is there, but what it holds is not a CIntManager. Its 1 and 2 are not taken, and
  // the 1 added before the read is gone too.
  EXPECT_TRUE(Ports(ports.m_ED).empty());
  EXPECT_TRUE(Ports(ports.m_GT).empty());  // no GT child: emptied

  // A foreign root tag is refused before any field is touched: the 21 from the read above stays
  // and the 1 is not taken.
  EXPECT_FALSE(ports.FromXml(Parse(u"<CAccountManager m_nFtpProxyPort=\"1\"/>").get()));
  EXPECT_EQ(ports.m_nFtpProxyPort, 21);
}

// When an allocation fails, ToXml may return null, but an element that does come back has to be
// complete. The second callable checks this on the element it is given: four children, and in GT a
// set that reads back with all 50 ports.
TEST(PortDefine, ToXmlWritesAllFourSetsOrNothing) {
  CPortDefine ports;
  for (int port = 1; port <= 50; ++port) ports.m_GT.Add(port);
  const long nulls =
      failalloc::CountNullResults([&] { return ports.ToXml(); },
                                  [](const CXmlElement& element, long n) {
                                    EXPECT_EQ(element.Children().size(), 4u) << "allocation " << n;
                                    const CXmlElement* gt = Child(element, u"GT");
                                    CIntManager read;
                                    // The order of the tests matters: gt must be known to be
                                    // non-null before its children are counted, and front() needs
                                    // a list that is not empty.
                                    if (!gt || gt->Children().size() != 1 || !read.FromXml(gt->Children().front())) {
                                      ADD_FAILURE() << "GT set missing at allocation " << n;
                                      return false;
                                    }
                                    EXPECT_EQ(read.Count(), 50u) << "allocation " << n;
                                    return read.Count() == 50u;
                                  });
  // At least five null results are asked for. Otherwise the test could pass without a failed
  // allocation having reached ToXml.
  EXPECT_GT(nulls, 4);
}

}  // namespace
