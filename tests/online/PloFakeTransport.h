// PloFakeTransport: an HttpTransport that records what it is asked and answers from a queue.
#pragma once

#include "online/link/HttpTransport.h"

#include <deque>
#include <string>
#include <vector>

// Stands in for the network in the web-service tests. Each call first records its arguments and
// then takes the next queued answer, first in, first out, so answers must be queued in the order
// of the calls they belong to. A test reads the recorded posts back afterwards.
class PloFakeTransport : public HttpTransport {
public:
    struct Post {
        std::string              url;
        std::vector<std::string> headers;
        std::string              body;
    };

    // The next answer: a status and a body, or a transfer that ended otherwise.
    void queue(long status, std::string body)
    {
        HttpAnswer a;
        a.outcome = HttpOutcome::Answered;
        a.status  = status;
        a.body    = std::move(body);
        mAnswers.push_back(std::move(a));
    }
    void queueOutcome(HttpOutcome outcome)
    {
        HttpAnswer a;
        a.outcome = outcome;
        mAnswers.push_back(std::move(a));
    }

    HttpAnswer post(const std::string& url, const std::vector<std::string>& headers,
                    const std::string& body) override
    {
        mPosts.push_back(Post{url, headers, body});
        return next();
    }

    HttpAnswer get(const std::string& url, long) override
    {
        mGets.push_back(url);
        return next();
    }

    const std::vector<Post>& posts() const { return mPosts; }

private:
    HttpAnswer next()
    {
        // With nothing queued a call still returns, with a default-built HttpAnswer; the proxy
        // reports that as kTransport, so a test that only looks at the request need not queue
        // anything.
        if (mAnswers.empty())
            return HttpAnswer{};
        HttpAnswer a = std::move(mAnswers.front());
        mAnswers.pop_front();
        return a;
    }

    std::deque<HttpAnswer>   mAnswers;
    std::vector<Post>        mPosts;
    std::vector<std::string> mGets;
};
