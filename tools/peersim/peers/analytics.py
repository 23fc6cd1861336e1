"""The analytics relay: takes events as JSON posts to /i/v0/e/ and answers
{"status": 1} as the real relay does. Scripts override it for faults."""

from core.http11 import Response
from core.peer import Peer, route


class Analytics(Peer):
    name = "analytics"

    @classmethod
    def program_settings(cls, url, ca_pem):
        # A made-up project key: the events reach the simulated relay only.
        return {"analytics_host": url, "analytics_project_key": "phc_demo_" + "0" * 32}

    @route("POST", "/i/v0/e/")
    def capture(self, request):
        try:
            event = request.json()
        except ValueError:
            return Response.error(400, "the body is not JSON")
        if not isinstance(event, dict):
            return Response.error(400, "the body is not a JSON object")
        return Response.json({"status": 1})
