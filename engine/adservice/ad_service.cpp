/*
 * The Builder's setters write into one request_ and return the builder so that calls chain;
 * build() copies it, so later setters leave requests already built unchanged.
 */
#include "engine/adservice/ad_service.h"

#include <algorithm>

namespace gallop {

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string deviceId) {
  request_.testDevices_.push_back(std::move(deviceId));
  return *this;
}

AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
  request_.keywords_.push_back(std::move(keyword));
  return *this;
}

AdRequest::Builder& AdRequest::Builder::setGender(AdGender gender) {
  request_.gender_ = gender;
  return *this;
}

AdRequest::Builder& AdRequest::Builder::setBirthday(AdDate birthday) {
  request_.birthday_ = birthday;
  request_.hasBirthday_ = true;
  return *this;
}

AdRequest::Builder& AdRequest::Builder::tagForChildDirectedTreatment(bool childDirected) {
  request_.childDirected_ = childDirected;
  // Tells an explicit false from no statement, since childDirected() is false for both.
  request_.childDirectedStated_ = true;
  return *this;
}

AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
  // A repeated key is kept as a second pair, not overwritten.
  request_.extras_.emplace_back(std::move(key), std::move(value));
  return *this;
}

bool AdRequest::isTestDevice(std::string_view deviceId) const {
  // The match is exact, and the emulator marker counts only if it was added itself.
  return std::find(testDevices_.begin(), testDevices_.end(), deviceId) != testDevices_.end();
}

} // namespace gallop
