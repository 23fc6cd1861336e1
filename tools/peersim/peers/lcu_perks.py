"""The League client's rune pages, mixed into the lcu peer: a store of pages
with a current one and a number of custom-page slots, kept in the peer's
state ("perkPages", "perkSlots", "perkNextId") so "set" and "get" reach it.

    GET  /lol-perks/v1/pages          every page, "current" set on the current one
    GET  /lol-perks/v1/inventory      {"ownedPageCount", "customPageCount", "canAddCustomPage"}
    GET  /lol-perks/v1/currentpage    the current page (404 without one)
    PUT  /lol-perks/v1/currentpage    body: a page id; 404 for an unknown page
    POST /lol-perks/v1/pages          a new custom page from the body; 400 without a free slot
    PUT  /lol-perks/v1/pages/{id}     rewrites name, styles and perks of an editable page

A page body must be an object with a text "name", integer "primaryStyleId"
and "subStyleId" and a non-empty list of integer "selectedPerkIds", as the
client demands; anything else is refused with 400.
"""

import copy
import re

from core.http11 import Response
from core.peer import route

PERK_STATE = {
    # The client's own preset pages cannot be edited or deleted.
    "perkPages": [
        {"id": 50, "name": "Domination", "primaryStyleId": 8100, "subStyleId": 8300,
         "selectedPerkIds": [8112, 8139, 8138, 8135, 8345, 8347, 5008, 5008, 5002],
         "current": True, "isDeletable": False, "isEditable": False, "isActive": True, "order": 0},
        {"id": 51, "name": "Precision", "primaryStyleId": 8000, "subStyleId": 8400,
         "selectedPerkIds": [8005, 9111, 9104, 8014, 8444, 8451, 5005, 5008, 5002],
         "current": False, "isDeletable": False, "isEditable": False, "isActive": False, "order": 1},
    ],
    "perkSlots": 2,
    "perkNextId": 1000,
}

PAGE_PATH = re.compile(r"/lol-perks/v1/pages/(-?[0-9]+)")


def _is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def _valid_body(body):
    return (isinstance(body, dict) and isinstance(body.get("name"), str) and _is_int(body.get("primaryStyleId"))
            and _is_int(body.get("subStyleId")) and isinstance(body.get("selectedPerkIds"), list)
            and len(body["selectedPerkIds"]) > 0 and all(_is_int(p) for p in body["selectedPerkIds"]))


def _refuse(status, message):
    return Response.json({"errorCode": "RPC_ERROR", "httpStatus": status, "implementationDetails": {},
                          "message": message}, status)


class PerkStore:
    """Mixed into the League client peer, before Peer."""

    def _pages(self):
        return self.state["perkPages"]

    def _page(self, page_id):
        for p in self._pages():
            if p.get("id") == page_id:
                return p
        return None

    def _custom_count(self):
        return sum(1 for p in self._pages() if p.get("isDeletable"))

    def _body(self, request):
        try:
            return request.json()
        except ValueError:
            return None

    @route("GET", "/lol-perks/v1/pages")
    def perk_pages(self, request):
        return Response.json(self._pages())

    @route("GET", "/lol-perks/v1/inventory")
    def perk_inventory(self, request):
        used, slots = self._custom_count(), self.state["perkSlots"]
        return Response.json({"ownedPageCount": slots, "customPageCount": used, "canAddCustomPage": used < slots})

    @route("GET", "/lol-perks/v1/currentpage")
    def perk_current(self, request):
        for p in self._pages():
            if p.get("current"):
                return Response.json(p)
        return _refuse(404, "No current page")

    @route("PUT", "/lol-perks/v1/currentpage")
    def perk_select(self, request):
        page_id = self._body(request)
        if not _is_int(page_id):
            return _refuse(400, "The body is not a page id")
        if self._page(page_id) is None:
            return _refuse(404, "No such page")
        for p in self._pages():
            p["current"] = p.get("id") == page_id
            p["isActive"] = p["current"]
        return Response(204)

    @route("POST", "/lol-perks/v1/pages")
    def perk_create(self, request):
        body = self._body(request)
        if not _valid_body(body):
            return _refuse(400, "Invalid perk page")
        if self._custom_count() >= self.state["perkSlots"]:
            return _refuse(400, "Max pages reached")
        page = {"id": self.state["perkNextId"], "name": body["name"], "primaryStyleId": body["primaryStyleId"],
                "subStyleId": body["subStyleId"], "selectedPerkIds": list(body["selectedPerkIds"]),
                "current": False, "isDeletable": True, "isEditable": True, "isActive": False,
                "order": len(self._pages())}
        self.state["perkNextId"] += 1
        self._pages().append(page)
        return Response.json(copy.deepcopy(page), 200)

    @route("PUT", "/lol-perks/v1/pages/", prefix=True)
    def perk_rewrite(self, request):
        m = PAGE_PATH.fullmatch(request.path)
        if not m:
            return _refuse(400, "Invalid page id")
        page = self._page(int(m.group(1)))
        if page is None:
            return _refuse(404, "No such page")
        if not page.get("isEditable"):
            return _refuse(400, "Page is not editable")
        body = self._body(request)
        if not _valid_body(body):
            return _refuse(400, "Invalid perk page")
        for key in ("name", "primaryStyleId", "subStyleId", "selectedPerkIds"):
            page[key] = copy.deepcopy(body[key])
        return Response.json(copy.deepcopy(page), 201)
