"""A KeePassXC database whose root group is exposed over the Secret Service and holds one item
with the application's token attributes. keepassxc-cli cannot mark a group as exposed, so the
database goes through its XML form once."""

import base64
import subprocess
import uuid
import xml.etree.ElementTree as ET


def _cli(args, password, times=1):
    subprocess.run(["keepassxc-cli", *args], input=(password + "\n") * times, text=True,
                   check=True, capture_output=True)


def _string(entry, key, value, protect=False):
    node = ET.SubElement(entry, "String")
    ET.SubElement(node, "Key").text = key
    value_node = ET.SubElement(node, "Value")
    value_node.text = value
    if protect:
        value_node.set("ProtectInMemory", "True")


def make(folder, password, services, token):
    """Writes folder/db.kdbx, with one token item for each service, and returns its path."""
    plain = f"{folder}/plain.kdbx"
    _cli(["db-create", "-p", plain], password, times=2)
    exported = subprocess.run(["keepassxc-cli", "export", "-f", "xml", plain], input=password + "\n",
                              text=True, check=True, capture_output=True).stdout
    tree = ET.ElementTree(ET.fromstring(exported))
    root_group = tree.find("Root/Group")
    group_uuid = uuid.UUID(bytes=base64.b64decode(root_group.find("UUID").text))
    meta = tree.find("Meta")
    custom = meta.find("CustomData")
    if custom is None:
        custom = ET.SubElement(meta, "CustomData")
    item = ET.SubElement(custom, "Item")
    ET.SubElement(item, "Key").text = "FDO_SECRETS_EXPOSED_GROUP"
    ET.SubElement(item, "Value").text = "{" + str(group_uuid) + "}"
    for service in services:
        entry = ET.SubElement(root_group, "Entry")
        ET.SubElement(entry, "UUID").text = base64.b64encode(uuid.uuid4().bytes).decode()
        _string(entry, "Title", f"{service} token")
        _string(entry, "UserName", "")
        _string(entry, "Password", token, protect=True)
        _string(entry, "service", service)
        _string(entry, "account", "token")
    xml_path = f"{folder}/db.xml"
    tree.write(xml_path, encoding="utf-8", xml_declaration=True)
    database = f"{folder}/db.kdbx"
    _cli(["import", "-p", xml_path, database], password, times=2)
    return database
